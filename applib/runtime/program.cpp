// The program's one way out.
#include "applib/app.h"

void end_program(App& app) { app.pc.dos_end_program(0); }

int run_program(pc::Machine& machine, const std::function<void(App&)>& body) {
  try {
    App app(machine);
    body(app);
  } catch (const pc::ProgramEnd&) {
    // DOS function 4Ch: the exit code is always 0.
  } catch (...) {
    machine.end_session();
    throw;
  }
  machine.end_session();
  return 0;
}
