// menus: the menus of the heading printer's basic files as readable text.
//   menus show [DIR]     describes XDAT115.TXT and XDAT116.TXT of DIR
//   menus build [FILE]   makes them in the current directory from the text
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include <strings.h>

#include "tools/menus/menu_text.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kVersion = "menus (Tollbrook utilities) " TOLLBROOK_VERSION;

void usage(std::ostream& out) {
  out << "usage: menus show [DIR]\n"
         "       menus build [FILE]\n"
         "       menus --help | --version\n";
}

void help() {
  usage(std::cout);
  std::cout << "\n"
               "The heading printer's menus live in two basic files, XDAT115.TXT (the\n"
               "labels, in groups) and XDAT116.TXT (a 20-byte record for each label).\n"
               "\n"
               "  show [DIR]    writes a text description of the two files of DIR (default:\n"
               "                the current directory; names in any case) on standard output:\n"
               "                one block per group, one line per field.\n"
               "  build [FILE]  reads such a text from FILE (default: standard input) and\n"
               "                writes XDAT115.TXT and XDAT116.TXT into the current directory.\n"
               "                A text that breaks a limit of the files is refused with its\n"
               "                line number and the reason, and nothing is written.\n"
               "\n"
               "A field line, words in any order, those left out 0:\n"
               "  field \"LABEL\" label ROW,COL value ROW,COL width W link L flags HH skip S\n"
               "        data OFFSET base B pre SLOT accept SLOT display SLOT exit COUNT HH...\n"
               "Flags and exit keys are bytes in hex (04 underlines the value on the printer,\n"
               "1B among the exit keys lets Esc leave the menu); the rest is decimal, 0-255.\n"
               "Lines \"group N\" start each group; \"#\" starts a comment.\n"
               "\n"
               "Exit status: 0 done, 1 files or text refused, 2 wrong arguments.\n";
}

// The entry of dir named `name`, the exact name first, then any case.
std::optional<fs::path> find_name(const fs::path& dir, const std::string& name) {
  if (fs::exists(dir / name)) return dir / name;
  std::error_code ec;
  std::optional<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string n = e.path().filename().string();
    if (n.size() == name.size() && strncasecmp(n.c_str(), name.c_str(), n.size()) == 0 &&
        (!found || n < found->filename().string()))
      found = e.path();
  }
  return found;
}

// At most `room` + 1 bytes: enough to tell a file that is too long.
bool read_file(const fs::path& path, size_t room, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.resize(room + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

int show(const fs::path& dir) {
  menus::BasicFileBytes files;
  const struct {
    const char* name;
    size_t room;
    std::string* bytes;
  } wanted[] = {{"XDAT115.TXT", 5600, &files.texts}, {"XDAT116.TXT", 8000, &files.records}};
  for (const auto& w : wanted) {
    const auto path = find_name(dir, w.name);
    if (!path || !read_file(*path, w.room, *w.bytes)) {
      std::cerr << "menus: cannot read " << (dir / w.name).string() << ": "
                << (path ? std::strerror(errno) : "no such file") << "\n";
      return 1;
    }
  }
  const menus::ShowResult r = menus::show_menus(files);
  if (!r.ok) {
    std::cerr << "menus: " << r.error << "\n";
    return 1;
  }
  std::cout << r.text;
  return std::cout.flush().good() ? 0 : 1;
}

bool write_file(const std::string& name, const std::string& bytes) {
  const fs::path path = find_name(".", name).value_or(fs::path(name));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out) return true;
  std::cerr << "menus: cannot write " << path.string() << ": " << std::strerror(errno) << "\n";
  return false;
}

int build(const char* file) {
  std::string text;
  if (file != nullptr && std::strcmp(file, "-") != 0) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "menus: cannot open " << file << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    text.assign(std::istreambuf_iterator<char>(in), {});
  } else {
    text.assign(std::istreambuf_iterator<char>(std::cin), {});
  }
  const menus::BuildResult r = menus::build_menus(text);
  if (!r.ok) {
    std::cerr << "menus: " << (file ? file : "<stdin>") << ":" << r.line << ": " << r.error << "\n";
    return 1;
  }
  return write_file("XDAT115.TXT", r.files.texts) && write_file("XDAT116.TXT", r.files.records) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc == 2 && (command == "--help" || command == "-h")) {
    help();
    return 0;
  }
  if (argc == 2 && command == "--version") {
    std::cout << kVersion << "\n";
    return 0;
  }
  if ((command == "show" || command == "build") && argc <= 3) {
    const char* operand = argc == 3 ? argv[2] : nullptr;
    if (operand != nullptr && operand[0] == '-' && operand[1] != '\0') {
      std::cerr << "menus: unknown option " << operand << "\n";
      usage(std::cerr);
      return 2;
    }
    return command == "show" ? show(operand ? operand : ".") : build(operand);
  }
  if (argc > 3 && (command == "show" || command == "build"))
    std::cerr << "menus: too many arguments\n";
  else if (argc > 1)
    std::cerr << "menus: unknown " << (command[0] == '-' ? "option " : "command ") << command << "\n";
  usage(std::cerr);
  return 2;
}
