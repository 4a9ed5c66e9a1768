// A scratch file no one else can see, for bytes the program must hold
// without holding them in memory: in $TMPDIR, or /tmp.
#pragma once

#include "platform/failure.h"

namespace pc {

// Its descriptor, open for reading and writing, unlinked from the start
// where the file system allows it, otherwise as soon as it is made; why
// not, when none can be made.
Result<int> open_scratch_file();

}  // namespace pc
