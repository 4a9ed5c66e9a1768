// The handlers the two menus run with, slot by slot.
#pragma once

#include <string>

#include "applib/9_forms/forms.h"
#include "headscan/headscan.h"

HandlerAnswer end_menu_zero(App& app, const std::string& text, DataBlock base, uint8_t offset);
PreEntryAnswer choose_on_enter(App& app);
PreEntryAnswer prompt_for_filename(App& app);
// Slots 1 to 5 for each menu.
void install_home_handlers(App& app, Headscan& hs);
void install_scan_handlers(App& app, Headscan& hs);
