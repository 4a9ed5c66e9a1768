// Compiles: what links the printer (pclview, the machines) sees its units.
// The control of applib_includes_printer_unit, so that a broken header
// cannot pass for a refusal.
#include "platform/printer/destination.h"
#include "platform/printer/queue_destination.h"
