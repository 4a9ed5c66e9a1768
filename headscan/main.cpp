#include "headscan/headscan.h"
#include "applib/runtime/run_on_terminal.h"

int main() { return run_on_terminal(headscan_main); }
