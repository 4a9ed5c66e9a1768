// A program's body run on a fresh App, and its every way out.
#include "applib/app.h"

int run_program(pc::Machine& machine, const std::function<void(App&)>& body, std::string* note) {
  App app(machine);
  try {
    body(app);
  } catch (const pc::ProgramEnd&) {
    // DOS function 4Ch: the exit code is always 0.
  } catch (...) {
    machine.end_session();
    throw;
  }
  machine.end_session();
  if (note) *note = std::move(app.ending.note);
  return 0;
}
