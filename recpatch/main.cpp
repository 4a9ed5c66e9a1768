#include "platform/terminal/terminal.h"
#include "recpatch/recpatch.h"

int main() { return pc::run_on_terminal(recpatch_main); }
