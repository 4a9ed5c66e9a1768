// One program's state: the machine it runs on and the state of each
// subsystem of the library, one level on the other in the library's order
// (ARCHITECTURE.md); the form engine, at the top, works on it whole. Made
// fresh for every run of a program.
#pragma once

#include <functional>
#include <string>

#include "applib/9_forms/forms.h"
#include "platform/pc.h"

struct App : FilesLevel {
  using FilesLevel::FilesLevel;
  FormsState forms;
};

// Runs a program's body on a fresh App over the machine: every way out
// (a normal return, end_program, an error) ends the machine's session, and
// the result is the exit code 0. Errors other than a program end are passed
// on after the session has ended. note, when given, receives the ending's
// note once the session has ended.
int run_program(pc::Machine& machine, const std::function<void(App&)>& body, std::string* note = nullptr);
