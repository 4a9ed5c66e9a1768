// Writing a whole run of bytes to a host file descriptor: a plain file, a
// device, or a pipe that may be full for a while.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/failure.h"

namespace pc {

struct Written {
  size_t bytes = 0;     // written before it ended
  std::string error;    // the host's error text; empty when all was written
  int error_number = 0; // its errno; 0 for a destination that took nothing
  bool gave_up = false; // wait() said to stop
  bool all() const { return error.empty() && !gave_up; }
};

// Writes all of data. When fd takes no more for now (a non-blocking pipe
// whose reader is behind), wait() is called, then the pipe is waited on for
// at most a tenth of a second, and so on until it takes more; wait()
// answering false gives up. Without wait() the pipe is simply waited on.
Written write_all(int fd, const uint8_t* data, size_t n, const std::function<bool()>& wait = {});

// The same for n bytes of file from, from its offset at, moved into the
// pipe through the kernel (splice(2)): no copy through the program. A file
// that cannot be spliced gives EINVAL before any byte has moved.
Written splice_all(int from, off_t at, int pipe, size_t n, const std::function<bool()>& wait = {});

}  // namespace pc
