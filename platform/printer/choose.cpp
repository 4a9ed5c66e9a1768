/*
 * Settles a printer setting into one concrete destination. A device, file, command or named queue
 * passes through unchanged. A default queue that cannot be had is a failure, while an unset
 * setting moves on to the next choice and keeps the reason in no_queue.
 */
#include "platform/printer/choose.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/printer/print_server.h"

namespace pc {

std::string home_directory() {
  std::string home;
  // An empty HOME counts as unset, and the password database is asked instead.
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (!home.empty() && home.back() != '/') home += '/';
  return home;
}

std::string home_printer_file() {
  const std::string home = home_directory();
  // An empty home stays empty: adding the name would give a path in the current directory.
  return home.empty() ? home : home + "LPT1.PCL";
}

Result<std::string> default_queue_name(const KeepWaiting& wait) {
  const DefaultQueue queue = default_print_queue(wait);
  if (!queue.name) return queue.name.failure();
  return print_queue_name(*queue.name);
}

Result<ChosenDestination> choose_destination(const PrinterDestination& setting, const KeepWaiting& wait,
                                             const std::string& lp0) {
  using Kind = PrinterDestination::Kind;
  ChosenDestination chosen;
  chosen.to = setting;
  if (setting.kind == Kind::DefaultQueue) {
    const Result<std::string> queue = default_queue_name(wait);
    if (!queue) return queue.failure();
    chosen.to = {Kind::Queue, *queue};
    return chosen;
  }
  if (setting.kind != Kind::Unset) return chosen;
  if (access(lp0.c_str(), W_OK) == 0) {
    chosen.to = {Kind::Device, lp0};
    return chosen;
  }
  // Asked directly, not through default_queue_name(), because no_server is needed below: a machine
  // without a print server leaves no_queue empty.
  const DefaultQueue server = default_print_queue(wait);
  if (server.name) {
    const Result<std::string> queue = print_queue_name(*server.name);
    if (queue) {
      chosen.to = {Kind::Queue, *queue};
      return chosen;
    }
    chosen.no_queue = queue.failure().text();
  } else if (!server.no_server) {
    chosen.no_queue = server.name.failure().text();
  }
  chosen.to = {Kind::File, home_printer_file()};
  chosen.home_default = true;
  if (chosen.to.target.empty()) return Failure{"no printer destination (set LPT1, or HOME for LPT1.PCL)", {}};
  return chosen;
}

}  // namespace pc
