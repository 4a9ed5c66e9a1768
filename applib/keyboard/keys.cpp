// Single keystrokes and the bell.
#include "applib/app.h"

KeyStroke wait_key(App& app) { return app.pc.read_key(); }

void beep(App& app) { app.pc.dos_put_char(0x07); }
