// Must not compile: the library cannot see the programs above it.
#include "recpatch/recpatch.h"
