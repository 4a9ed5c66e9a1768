// pclview: shows a captured printer stream as plain-text pages.
//   pclview [FILE]    FILE, or standard input when it is absent or "-"
// For example: LPT1=/tmp/pages.pcl headscan; pclview /tmp/pages.pcl
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/visible_text.h"
#include "tools/pclview.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
    std::cerr << "usage: pclview [FILE]\n"
                 "Shows a printer stream captured from LPT1 (FILE, or standard input) as\n"
                 "plain-text pages; underlined text is marked with ^ on the line below.\n";
    return argc > 2 ? 2 : 0;
  }
  std::string data;
  if (argc == 2 && std::strcmp(argv[1], "-") != 0) {
    std::ifstream f(argv[1], std::ios::binary);
    if (!f) {
      std::cerr << "pclview: cannot open " << pc::visible_text(argv[1]) << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  } else {
    data.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  std::cout << pclview::pcl_to_text(data);
  return std::cout.good() ? 0 : 1;
}
