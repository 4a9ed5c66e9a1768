// main() of a program that runs on the user's terminal.
#pragma once

#include <functional>

struct App;

// The exit status of a start that never happened: no terminal, or a TERM
// that names no usable terminal type. The program itself never ran, so this
// is not one of its own ends, which are all 0.
constexpr int kExitNotStarted = 2;

// Runs body on the terminal machine. The program's own ends give 0; an
// error is told on standard error once the terminal is handed back.
int run_on_terminal(const std::function<void(App&)>& body);
