#include "applib/runtime/run_on_terminal.h"
#include "recpatch/recpatch.h"

int main() { return run_on_terminal(recpatch_main); }
