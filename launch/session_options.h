// The command line of a full-screen program, on the one command-line unit
// (platform/command_line.h): --help and --version alone, or a session with
// --keys, --record and --screen, and no operands.
#pragma once

#include <optional>
#include <string>

struct ProgramInfo;

struct SessionOptions {
  std::optional<std::string> keys;    // the key file; "-": standard input
  std::optional<std::string> record;  // the file the keys pressed are appended to
  std::optional<std::string> screen;  // the file of the last screen; "-": standard output
};

// The session the line asks for, or the exit status when the program ends
// here: --help or --version answered, or a wrong argument refused (2).
struct SessionLine {
  SessionOptions options;
  std::optional<int> exit_status;
};
SessionLine read_session_line(const ProgramInfo& program, int argc, char** argv);
