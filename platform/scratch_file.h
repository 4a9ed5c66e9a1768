// A scratch file no one else can see, for bytes the program must hold
// without holding them in memory: in $TMPDIR, or /tmp.
#pragma once

#include <string>

namespace pc {

// Its descriptor, open for reading and writing, unlinked from the start
// where the file system allows it, otherwise as soon as it is made; -1,
// with why, when none can be made.
int open_scratch_file(std::string& why);

}  // namespace pc
