// The stand-in PC's settings, read from the environment in one place.
//   DRIVE_A .. DRIVE_Z  the host directory of a drive; drive C defaults to
//                       the current directory, the others do not exist
//                       unless set.
//   LPT1                the printer: a device or a file by its path,
//                       "|command", "cups:QUEUE" or "cups:" (the user's
//                       default queue); unset (or empty): decided when the
//                       first page is printed (platform/printer/choose.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace pc {

// Host directory per drive letter A-Z; an empty string: no such drive.
using DriveMap = std::array<std::string, 26>;

// Where LPT1 leads, as its setting says.
struct PrinterDestination {
  enum class Kind {
    Unset,         // /dev/lp0, the default queue or the home directory's LPT1.PCL
    Device,        // a path under /dev/ or of a character device: never created
    File,          // any other path: a file appended to, or a FIFO
    Command,       // "|command": /bin/sh -c command, the bytes on its standard input
    Queue,         // "cups:QUEUE": a queue of the print server
    DefaultQueue,  // "cups:": the user's default queue
  };
  Kind kind = Kind::Unset;
  std::string target;  // the path, the command or the queue's name

  bool operator==(const PrinterDestination&) const = default;
};

// What an LPT1 setting says (nothing or empty: unset); why not, when it
// cannot be used: "|" without a command, a queue name no queue can have.
// A queue's instance (cups:QUEUE/INSTANCE) only names options of lp's own,
// and is dropped.
Result<PrinterDestination> printer_destination(std::optional<std::string_view> lpt1);

// A print queue's name as the print server allows it, its instance
// dropped; why not, when no queue can have it: more than 127 bytes, a
// control, a space or / # ? \ ' ". Names from LPT1 and the environment are
// checked before they go into a request.
Result<std::string> print_queue_name(std::string_view name);

struct Settings {
  DriveMap drives;
  Result<PrinterDestination> lpt1 = PrinterDestination{};

  static Settings from_environment();
};

}  // namespace pc
