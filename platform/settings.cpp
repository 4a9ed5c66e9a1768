#include "platform/settings.h"

#include <unistd.h>

#include <cstdlib>

namespace pc {

Settings Settings::from_environment() {
  Settings s;
  for (int i = 0; i < 26; ++i) {
    const std::string var = std::string("DRIVE_") + static_cast<char>('A' + i);
    if (const char* dir = std::getenv(var.c_str()); dir && *dir) s.drives[i] = dir;
  }
  if (s.drives['C' - 'A'].empty()) {
    char buf[4096];
    if (getcwd(buf, sizeof buf)) s.drives['C' - 'A'] = buf;
  }
  if (const char* lpt = std::getenv("LPT1"); lpt && *lpt) s.lpt1 = lpt;
  return s;
}

}  // namespace pc
