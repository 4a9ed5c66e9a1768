// Must not compile: the stand-in PC cannot see the library above it.
#include "applib/app.h"
