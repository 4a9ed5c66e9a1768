// The handlers the two menus run with, slot by slot.
#pragma once

#include "headscan/state.h"

struct App;

// Slots 1 to 5 for each menu.
void install_home_handlers(App& app, Headscan& hs);
void install_scan_handlers(App& app, Headscan& hs);
