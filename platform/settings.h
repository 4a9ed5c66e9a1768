// The stand-in PC's settings, read from the environment in one place.
//   DRIVE_A .. DRIVE_Z  the host directory of a drive; drive C defaults to
//                       the current directory, the others do not exist
//                       unless set.
//   LPT1                the printer destination: a path, "|command", or
//                       "cups:QUEUE", a print queue ("cups:" alone: the
//                       user's default queue).
#pragma once

#include <array>
#include <optional>
#include <string>

namespace pc {

// Host directory per drive letter A-Z; an empty string: no such drive.
using DriveMap = std::array<std::string, 26>;

struct Settings {
  DriveMap drives;
  std::optional<std::string> lpt1;

  static Settings from_environment();
};

}  // namespace pc
