// The two accept handlers that choose documents, given the typed text: a
// name (slot 3 of the home menu), or a number of files of the current
// directory (slot 1 of the scan menu).
#pragma once

#include "applib/9_forms/forms.h"
#include "headscan/state.h"

HandlerAnswer print_named_document(App& app, Headscan& hs, const char* typed);
HandlerAnswer take_scan_count(App& app, Headscan& hs, const char* typed);
