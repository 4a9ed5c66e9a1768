// The command line of every program and tool, read the one way: options
// from a table, --help and --version, the operands left to the program, and
// a wrong argument said with the usage and exit status 2.
//
// An option is --NAME, or a prefix of it that no other option shares; one
// with a letter is -L too. One that takes a value takes it as --NAME VALUE,
// --NAME=VALUE, -L VALUE or -LVALUE, never empty (unless the value may be
// left out). Options and operands may
// come in any order; "--" ends the options, and "-" is an operand. --help
// and --version stand alone.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace pc {

struct Option {
  std::string_view name;   // without its dashes
  char letter = 0;         // its short form; 0: none
  std::string_view value;  // what it takes, as --help names it ("FILE"); empty: no value
  std::string_view help;   // what it does, as --help says it (wrapped there)
  // Takes the option as it comes on the line; a failure is a wrong
  // argument, its what said on standard error. A value (and an operand)
  // runs to the end of its argument: its data() ends with argv's NUL.
  std::function<Done(std::string_view value)> take;
  // The value may be left out: --NAME alone takes an empty one, and a value
  // given comes in the same argument (--NAME=VALUE, -LVALUE).
  bool value_optional = false;
};

// A program as its command line shows it.
struct ProgramLine {
  std::string_view name;   // as the user types it, the prefix of its messages
  std::string_view forms;  // its usage: what may follow the name, one form a line
  std::string about;       // --help's text between the usage and the options
  std::string after;       // --help's text after the options: the exit status
};

// The line as the program runs with it: its operands, or the exit status
// when it ends here, answered (--help, --version: 0, or 1 when standard
// output could not take the answer) or refused (2, said on standard error).
struct Arguments {
  std::vector<std::string_view> operands;
  std::optional<int> exit_status;
};
Arguments read_command_line(const ProgramLine& program, std::span<const Option> options, int argc, char** argv);

// The exit status of a wrong argument: what is wrong ("NAME: what"), the
// usage and where to read more, on standard error.
constexpr int kExitWrongArgument = 2;
int wrong_argument(const ProgramLine& program, const std::string& what);

// text on standard output; 0, or 1 when it could not be written whole (a
// full disk), said on standard error.
int answer(std::string_view name, std::string_view text);

}  // namespace pc
