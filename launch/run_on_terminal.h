// main() of a program that runs on the user's terminal.
#pragma once

#include <functional>

struct App;

// The exit status of a start that never happened: a command line the
// program does not take, no terminal, a TERM that names no usable terminal
// type, or a terminal too small that the user left. The program itself
// never ran, so this is not one of its own ends, which are all 0.
constexpr int kExitNotStarted = 2;

// What a program says of itself on its command line.
struct ProgramInfo {
  const char* name;  // as the user types it, and the prefix of its messages
  const char* help;  // what --help shows below the usage line, before the
                    // options, the exit status and the manual page
};

// The program's main(). It takes --help and --version and no other
// argument: anything else is refused with the usage (2). Without arguments
// body runs on the terminal machine; the program's own ends give 0, and why
// it ended, or an error, is told on standard error once the terminal is
// handed back.
int run_on_terminal(const ProgramInfo& program, int argc, char** argv, const std::function<void(App&)>& body);
