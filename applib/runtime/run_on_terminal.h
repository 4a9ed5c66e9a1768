// main() of a program that runs on the user's terminal.
#pragma once

#include <functional>

struct App;

// Runs body on the terminal machine. The program's own ends give 0; an
// error is told on standard error once the terminal is handed back.
int run_on_terminal(const std::function<void(App&)>& body);
