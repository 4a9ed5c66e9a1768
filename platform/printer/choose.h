// Where LPT1's pages go, decided when the first page is printed, once: the
// setting's destination, with the two that depend on the host decided
// here. LPT1 unset is /dev/lp0 when it is there and writable, otherwise
// the user's default queue when the print server has one, otherwise
// LPT1.PCL in the home directory (never the current directory: the
// heading printer scans it); "cups:" is the user's default queue. The
// print server is asked only when that is needed, and only here.
#pragma once

#include <string>

#include "platform/failure.h"
#include "platform/printer/destination.h"
#include "platform/settings.h"

namespace pc {

// The home directory ($HOME, or the password database's) with a '/' at its
// end; empty when there is none.
std::string home_directory();
// LPT1.PCL there, where pages go that cannot go where LPT1 says; empty
// when there is no home directory.
std::string home_printer_file();

struct ChosenDestination {
  PrinterDestination to;  // a Device, File, Command or Queue
  bool home_default = false;  // LPT1 unset led to the home directory's LPT1.PCL
  std::string no_queue;       // then: why no print queue was used (empty: there is no print server)
};

// The destination `setting` leads to; why there is none (no default queue
// for cups:, no home directory). `lp0` is the parallel port LPT1 unset
// tries first.
Result<ChosenDestination> choose_destination(const PrinterDestination& setting, const KeepWaiting& wait,
                                             const std::string& lp0 = "/dev/lp0");

// The user's default queue, as cups: finds it: its name, or why none can
// be used.
Result<std::string> default_queue_name(const KeepWaiting& wait);

}  // namespace pc
