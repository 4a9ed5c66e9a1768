/*
 * Turns the environment into Settings. from_environment() fills the drive table and hands LPT1 to
 * printer_destination(), which tells the kinds apart by their prefix, first the bar, then cups:,
 * and takes anything else as a path. An unusable LPT1 does not stop the reading: its Failure is
 * carried in Settings::lpt1.
 */
#include "platform/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

constexpr std::string_view kQueuePrefix = "cups:";
constexpr size_t kMostQueueNameBytes = 127;

// A path under /dev/ counts as a device even when nothing exists there, so a missing one is not
// taken for a File.
bool is_device(const std::string& path) {
  struct stat st {};
  return path.rfind("/dev/", 0) == 0 || (stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode));
}

}  // namespace

Result<std::string> print_queue_name(std::string_view name) {
  const size_t slash = name.find('/');
  // A leading slash is kept, so "/x" fails the check below, while "laser/draft" becomes "laser".
  const std::string_view queue = slash == 0 ? name : name.substr(0, slash);
  bool good = !queue.empty() && queue.size() <= kMostQueueNameBytes;
  // Unsigned, so that bytes from 80h up, as in UTF-8 names, pass; as negative chars they would
  // compare below 20h.
  for (const unsigned char c : queue)
    if (c <= 0x20 || c == 0x7F || std::strchr("/#?\\'\"", c)) good = false;
  if (!good) return Failure{"\"" + std::string(name) + "\" is not the name of a print queue", {}};
  return std::string(queue);
}

Result<PrinterDestination> printer_destination(std::optional<std::string_view> lpt1) {
  using Kind = PrinterDestination::Kind;
  if (!lpt1 || lpt1->empty()) return PrinterDestination{};
  const std::string_view text = *lpt1;
  if (text[0] == '|') {
    const std::string_view command = text.substr(1);
    // sh would take an empty command as one that reads nothing and succeeds.
    if (command.find_first_not_of(" \t\n") == std::string_view::npos)
      return Failure{"LPT1 is \"" + std::string(text) + "\": no command after the |", {}};
    return PrinterDestination{Kind::Command, std::string(command)};
  }
  if (text.rfind(kQueuePrefix, 0) == 0) {
    const std::string_view name = text.substr(kQueuePrefix.size());
    if (name.empty()) return PrinterDestination{Kind::DefaultQueue, {}};
    Result<std::string> queue = print_queue_name(name);
    if (!queue) return queue.failure();
    return PrinterDestination{Kind::Queue, *queue};
  }
  const std::string path(text);
  return PrinterDestination{is_device(path) ? Kind::Device : Kind::File, path};
}

Settings Settings::from_environment() {
  Settings s;
  for (int i = 0; i < 26; ++i) {
    const std::string var = std::string("DRIVE_") + static_cast<char>('A' + i);
    if (const char* dir = std::getenv(var.c_str()); dir && *dir) s.drives[i] = dir;
  }
  if (s.drives['C' - 'A'].empty()) {
    char buf[4096];
    // When getcwd() fails, drive C stays empty, which means no such drive.
    if (getcwd(buf, sizeof buf)) s.drives['C' - 'A'] = buf;
  }
  const char* lpt = std::getenv("LPT1");
  s.lpt1 = printer_destination(lpt ? std::optional<std::string_view>(lpt) : std::nullopt);
  return s;
}

}  // namespace pc
