#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace pc {

namespace {

bool same_but_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (fold(*a) != fold(*b)) return false;
  return *a == *b;
}

// The entry of dir whose name equals want without regard to case; the first
// in byte order when several do. Empty when none.
std::string caseless_entry(const std::string& dir, const std::string& want) {
  std::string best;
  DIR* d = opendir(dir.c_str());
  if (!d) return best;
  while (const dirent* e = readdir(d)) {
    if (same_but_case(e->d_name, want.c_str()) && (best.empty() || e->d_name < best))
      best = e->d_name;
  }
  closedir(d);
  return best;
}

}  // namespace

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string parent_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

namespace {

// any_case: a component that is not there as written is looked for in
// another case. Without it nothing is looked up: each component stands as
// written, and the host decides.
Resolved walk(const DriveMap& drives, const std::string& name, bool any_case) {
  std::string rest = name;
  std::string path;
  // A name on a drive (or from drive C's root) is a DOS name: ".." goes up
  // within the drive and never above its root, as DOS says "path not
  // found" there. Any other name is a host path and goes where it leads.
  bool dos_name = false;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    path = drives[static_cast<size_t>(fold(rest[0]) - 'A')];
    if (path.empty()) return {kErrPathNotFound, {}};
    rest.erase(0, 2);
    dos_name = true;
  } else if (!rest.empty() && rest[0] == '/') {
    path = "/";
  } else {
    path = drives['C' - 'A'].empty() ? "." : drives['C' - 'A'];
    dos_name = !rest.empty() && rest[0] == '\\';
  }
  std::replace(rest.begin(), rest.end(), '\\', '/');
  bool searching = any_case;  // no use looking inside a directory that is not there
  int depth = 0;              // components below the start
  // A name that goes on past its last component ("A.TXT\", "A.TXT\.")
  // names a directory, as for DOS and the host alike.
  bool directory = false;
  size_t at = 0;
  while (at <= rest.size()) {
    size_t end = rest.find('/', at);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") {
      directory = depth > 0 || directory;
      continue;
    }
    directory = part == "..";
    struct stat st;
    if (part == ".." && depth > 0) {
      // Up as DOS goes up, by the name: a link does not lead elsewhere.
      path = parent_of(path);
      --depth;
      searching = any_case && lstat(path.c_str(), &st) == 0;
      continue;
    }
    if (part == ".." && dos_name) return {kErrPathNotFound, {}};
    if (part != "..") ++depth;
    std::string exact = join(path, part);
    if (!searching || part == ".." || lstat(exact.c_str(), &st) == 0) {
      path = std::move(exact);
      continue;
    }
    const std::string other = caseless_entry(path, part);
    if (other.empty()) {
      searching = false;
      path = std::move(exact);
    } else {
      path = join(path, other);
    }
  }
  if (directory && any_case && !is_directory(path)) return {kErrPathNotFound, {}};
  // Left to the host, which refuses a file named as a directory too.
  if (directory && !any_case) path += '/';
  return {kErrNone, path};
}

}  // namespace

Resolved resolve(const DriveMap& drives, const std::string& name) { return walk(drives, name, true); }
Resolved resolve_as_written(const DriveMap& drives, const std::string& name) { return walk(drives, name, false); }

}  // namespace pc
