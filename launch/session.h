// What a run on the terminal and a run from a key file share: the program
// run on its machine and told of on standard error, and the screen file.
#pragma once

#include <functional>
#include <string>

#include "launch/session_options.h"
#include "launch/run_on_terminal.h"
#include "platform/pc.h"

// One line on standard error, the user's own words shown as text, never as
// terminal controls.
void tell(const ProgramInfo& program, const std::string& why);

// Runs body on the machine and tells why it ended, or the error that
// stopped it, once the machine's session is over.
void run_and_tell(const ProgramInfo& program, pc::Machine& machine, const std::function<void(App&)>& body);

// --screen: the machine's screen written to path ("-": standard output);
// false, and told, when it could not be written whole.
bool write_screen(const ProgramInfo& program, const pc::Machine& machine, const std::string& path);

// The two runs: on the terminal (with --record and --screen), and from the
// key file of --keys. Each answers the exit status.
int run_with_terminal(const ProgramInfo& program, const SessionOptions& line, const std::function<void(App&)>& body);
int run_with_keys(const ProgramInfo& program, const SessionOptions& line, const std::function<void(App&)>& body);
