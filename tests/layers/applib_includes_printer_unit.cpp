// Must not compile: the library sees the printer port (platform/printer_port.h
// among the core's headers), never the units behind it.
#include "platform/printer/destination.h"
