// Must not compile: the library does not see the terminal machine; a
// program's main chooses it, through the launch unit.
#include "platform/terminal/terminal.h"
