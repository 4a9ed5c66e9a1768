// DOS name resolution over arbitrary typed names (drives, "\" and "/",
// "." and "..", any case) on a small fixed tree:
//  - a name on a drive never reaches outside that drive's directory;
//  - what opens is the file the name stands for (host_path, same_file);
//  - the same name in another case opens too, as DOS names have no case.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_files.h"
#include "tests/fuzz/check.h"

namespace fs = std::filesystem;

namespace {

struct Tree {
  std::string root, c, d;
  pc::DriveMap drives;
  Tree() {
    std::string t = (fs::temp_directory_path() / "dos-names-fuzz-XXXXXX").string();
    check(mkdtemp(t.data()) != nullptr);
    root = t;
    c = root + "/c";
    d = root + "/d";
    for (const char* dir : {"/c/docs/Old", "/c/Mixed Case", "/d/sub"}) fs::create_directories(root + dir);
    for (const char* file : {"/outside.txt", "/c/XDAT7.TXT", "/c/lower.txt", "/c/docs/Old/a.txt",
                             "/c/Mixed Case/File.Txt", "/d/d.txt", "/d/sub/deep.bin"})
      std::ofstream(root + file) << file;
    drives['C' - 'A'] = c;
    drives['D' - 'A'] = d;
  }
  ~Tree() { fs::remove_all(root); }
};

bool within(const std::string& path, const std::string& dir) {
  std::error_code ec;
  const std::string p = fs::weakly_canonical(path, ec).string();
  const std::string base = fs::canonical(dir).string();
  return !ec && (p == base || p.compare(0, base.size() + 1, base + "/") == 0);
}

char other_case(char ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<char>(ch - 32);
  if (ch >= 'A' && ch <= 'Z') return static_cast<char>(ch + 32);
  return ch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tree tree;
  std::string name(reinterpret_cast<const char*>(data), size < 200 ? size : 200);
  name = name.substr(0, name.find('\0'));
  pc::DosFiles files(tree.drives);

  const std::optional<std::string> path = files.host_path(name.c_str());
  const bool on_drive = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
  if (path && on_drive) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    const std::string& dir = tree.drives[static_cast<size_t>(letter - 'A')];
    check(!dir.empty());
    check(within(*path, dir));
  }

  const pc::DosResult opened = files.open(name.c_str(), pc::kAccessRead);
  if (!opened.ok()) return 0;
  const uint16_t handle = static_cast<uint16_t>(opened.value);
  check(path.has_value());
  check(files.same_file(handle, name.c_str()));
  struct stat st {};
  check(stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode));

  std::string flipped = name;
  for (char& ch : flipped) ch = other_case(ch);
  const pc::DosResult again = files.open(flipped.c_str(), pc::kAccessRead);
  // Only a host path outside every drive keeps the host's case.
  if (on_drive || name.empty() || name[0] != '/') check(again.ok());
  if (again.ok()) files.close(static_cast<uint16_t>(again.value));
  files.close(handle);
  return 0;
}
