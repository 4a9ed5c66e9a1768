// The command line of a full-screen program, parsed by hand: --help and
// --version alone, or a run with --keys, --record and --screen (each
// "--OPTION FILE" or "--OPTION=FILE").
#pragma once

#include <cstdio>
#include <optional>
#include <string>

struct ProgramInfo;

struct CommandLine {
  enum class Ask { Run, Help, Version };
  Ask ask = Ask::Run;
  std::optional<std::string> keys;    // the key file; "-": standard input
  std::optional<std::string> record;  // the file the keys pressed are appended to
  std::optional<std::string> screen;  // the file of the last screen; "-": standard output
};

struct ParsedCommandLine {
  CommandLine line;
  std::string error;  // why the command line is refused; empty: it is taken
};

ParsedCommandLine parse_command_line(int argc, char** argv);

void print_usage(const ProgramInfo& program, std::FILE* out);
// --help: the usage, the program's own text, the options, the exit status
// and the manual page.
void print_help(const ProgramInfo& program, std::FILE* out);
