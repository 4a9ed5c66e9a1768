// One document's page: open it, scan its blocks for headings, finish the
// page. False when the document did not open (the operator has been told).
#pragma once

#include "headscan/state.h"

struct App;

bool print_document_headings(App& app, Headscan& hs, const char* name);
// The same for the directory search's match, opened as the entry it is.
bool print_found_document_headings(App& app, Headscan& hs);
