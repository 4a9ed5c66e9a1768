// A program's body run on a fresh App, and its every way out.
#include "applib/app.h"

Ended run_program(pc::Machine& machine, const std::function<void(App&)>& body) {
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
  return {0, std::move(app.ending.note)};
}
