// Single keystrokes and the bell.
#include "applib/2_keyboard_keys/keys.h"

#include "platform/pc.h"

KeyStroke wait_key(KeysLevel& app) { return app.pc.read_key(); }

void beep(KeysLevel& app) { app.pc.dos_put_char(0x07); }
