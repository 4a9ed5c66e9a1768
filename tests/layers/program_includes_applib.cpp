// Compiles: a program sees the library and the stand-in PC below it. The
// guard's control case, so that a broken build cannot pass for a refusal.
#include "applib/app.h"
#include "platform/pc.h"
#include "recpatch/recpatch.h"
