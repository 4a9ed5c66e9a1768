// main() of a full-screen program: on the user's terminal, or, with --keys,
// without one (a session from a key file: cron, scripts).
#pragma once

#include <functional>

struct App;

// The exit status of a start that never happened: a command line the
// program does not take, no terminal, a TERM that names no usable terminal
// type, a terminal too small that the user left, or a key file that cannot
// be read or holds a mistake. The program itself never ran, so this is not
// one of its own ends, which are all 0.
constexpr int kExitNotStarted = 2;
// --keys: the program asked for a key the file did not hold; it ended
// through its way out.
constexpr int kExitKeysRanOut = 3;
// The program ended, but the screen file or the record of its keys could
// not be written whole.
constexpr int kExitNotWritten = 1;

// What a program says of itself on its command line.
struct ProgramInfo {
  const char* name;  // as the user types it, and the prefix of its messages
  const char* help;  // what --help shows below the usage line, before the
                    // options, the exit status and the manual page
};

// The program's main(). It takes --help, --version, and for a run --keys,
// --record and --screen (session_options.h); anything else is refused with the
// usage (2). body runs on the terminal machine, or on the keys machine with
// --keys; the program's own ends give 0, and why it ended, or an error, is
// told on standard error once the terminal is handed back.
int run_on_terminal(const ProgramInfo& program, int argc, char** argv, const std::function<void(App&)>& body);
