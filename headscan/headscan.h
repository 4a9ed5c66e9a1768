// The heading printer: its start-up and its home-menu loop. Its state is
// in state.h; what each of its other files does is declared in the header
// of the same name.
#pragma once

#include "headscan/state.h"

struct App;

// The whole program, from start-up to its end.
void headscan_main(App& app);
// The reserved blocks the program works in: documents in the first, an
// open run of capitals carried over in the second.
void take_buffers(App& app, Headscan& hs);
