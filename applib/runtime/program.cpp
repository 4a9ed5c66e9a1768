// The program's one way out.
#include "applib/app.h"

void end_program(App& app) { app.pc.dos_end_program(0); }

void note_end(App& app, std::string why) { app.ending.note = std::move(why); }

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
