/*
 * Tries $TMPDIR, if set, and then /tmp, in each first an unnamed file and then a named one
 * unlinked at once; the caller owns the descriptor.
 */
#include "platform/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace pc {

Result<int> open_scratch_file() {
  std::vector<std::string> dirs;
  if (const char* t = std::getenv("TMPDIR"); t && *t) dirs.emplace_back(t);
  dirs.emplace_back("/tmp");
  int e = 0;
  for (const std::string& dir : dirs) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = dir + "/lpt1-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      ::unlink(name.c_str());
      return fd;
    }
    // Overwritten for each directory, so the error reported belongs to /tmp, the directory the
    // message names.
    e = errno;
  }
  return Failure::of_errno("cannot make a scratch file in " + dirs.back(), e);
}

}  // namespace pc
