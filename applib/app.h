// The library as a program sees it: every level of it, up to the whole
// App (applib/9_forms/forms.h), and the run of a program's body on a fresh
// App.
#pragma once

#include <functional>
#include <string>

#include "applib/9_forms/forms.h"
#include "platform/pc.h"

// Runs a program's body on a fresh App over the machine: every way out
// (a normal return, end_program, an error) ends the machine's session, and
// the result is the exit code 0. Errors other than a program end are passed
// on after the session has ended. note, when given, receives the ending's
// note once the session has ended.
int run_program(pc::Machine& machine, const std::function<void(App&)>& body, std::string* note = nullptr);
