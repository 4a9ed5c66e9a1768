// The program's one way out.
#include "applib/1_runtime/runtime.h"

#include "platform/pc.h"

void end_program(RuntimeLevel& app) { app.pc.dos_end_program(0); }

void note_end(RuntimeLevel& app, std::string why) { app.ending.note = std::move(why); }
