// pclview: shows a captured printer stream as plain-text pages.
//   pclview [FILE]       FILE, or standard input when it is absent or "-"
//   pclview --help | --version
// For example: LPT1=/tmp/pages.pcl headscan; pclview /tmp/pages.pcl
// Exit status: 0 done, 1 the input cannot be read or the output written,
// 2 a wrong argument.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/visible_text.h"
#include "tools/pclview.h"

namespace {

constexpr const char* kUsage = "Usage: pclview [FILE]\n";
constexpr const char* kHelp =
    "Shows a printer stream captured from LPT1 (FILE, or standard input when\n"
    "FILE is absent or -) as plain-text pages: a \"---- page n ----\" line\n"
    "begins each page, and underlined text is marked with ^ on the line below.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the stream was shown, 1 when FILE cannot be read or\n"
    "the output cannot be written, 2 on a wrong argument.\n";

int wrong_argument(const std::string& what) {
  std::fprintf(stderr, "pclview: %s\n%sTry 'pclview --help' for more information.\n", what.c_str(), kUsage);
  return 2;
}

bool read_all(std::FILE* f, std::string& data) {
  char chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
  return !std::ferror(f);
}

}  // namespace

int main(int argc, char** argv) {
  const char* file = nullptr;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_done = true;
      } else if (arg == "-h" || arg == "--help") {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
      } else if (arg == "--version") {
        std::fputs("pclview (Tollbrook utilities) " TOLLBROOK_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
      } else {
        return wrong_argument("unknown option '" + pc::visible_text(arg) + "'");
      }
      continue;
    }
    if (file) return wrong_argument("one file at most");
    file = argv[i];
  }

  std::string data;
  const bool from_stdin = !file || std::strcmp(file, "-") == 0;
  // A file name may hold any byte: it is shown with its control bytes escaped.
  const std::string label = from_stdin ? "standard input" : pc::visible_text(file);
  std::FILE* in = from_stdin ? stdin : std::fopen(file, "rb");
  if (!in) {
    std::fprintf(stderr, "pclview: cannot open %s: %s\n", label.c_str(), std::strerror(errno));
    return 1;
  }
  const bool read = read_all(in, data);
  const int read_errno = errno;
  if (!from_stdin) std::fclose(in);
  if (!read) {
    std::fprintf(stderr, "pclview: cannot read %s: %s\n", label.c_str(), std::strerror(read_errno));
    return 1;
  }
  const std::string text = pclview::pcl_to_text(data);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "pclview: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
