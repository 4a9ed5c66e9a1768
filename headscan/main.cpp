#include "headscan/headscan.h"
#include "platform/terminal/terminal.h"

int main() { return pc::run_on_terminal(headscan_main); }
