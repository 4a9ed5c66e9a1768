// Must not compile: the library does not see the machine the tests drive.
#include "platform/scripted.h"
