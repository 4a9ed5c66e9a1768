// The library as a program sees it: every level of it, up to the whole
// App (applib/9_forms/forms.h), and the run of a program's body on a fresh
// App.
#pragma once

#include <functional>
#include <string>

#include "applib/9_forms/forms.h"
#include "platform/pc.h"

// How a run ended: DOS's exit code, always 0, and the ending's note, for
// standard error once the session has ended (empty: nothing to tell).
struct Ended {
  int exit_code = 0;
  std::string note;
};

// Runs a program's body on a fresh App over the machine: every way out
// (a normal return, end_program, an error) ends the machine's session.
// Errors other than a program end are passed on after the session has
// ended.
Ended run_program(pc::Machine& machine, const std::function<void(App&)>& body);
