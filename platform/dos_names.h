// DOS names as host paths: drives, "\" and "/", ".." within a drive, and
// components found without regard to case, as DOS finds them.
#pragma once

#include <string>

#include "platform/dos_result.h"
#include "platform/settings.h"

namespace pc {

struct Resolved {
  DosError error;  // kErrNone or path not found
  std::string path;
};

// A DOS name as a host path, matching each component exactly first and
// then without regard to case. A name that goes on past its last component
// ("A.TXT\", "A.TXT\.") must name a directory: path not found otherwise.
Resolved resolve(const DriveMap& drives, const std::string& name);
// The same name with each component as written, nothing looked up on the
// disk: the path that resolve gives whenever every component is there as
// written (a name that goes on past its last component ends in "/", for
// the host to refuse unless it is a directory).
Resolved resolve_as_written(const DriveMap& drives, const std::string& name);

// Upper case for the ASCII letters, as DOS compares names.
char fold(char c);
std::string join(const std::string& dir, const std::string& name);
std::string parent_of(const std::string& path);
bool is_directory(const std::string& path);

}  // namespace pc
