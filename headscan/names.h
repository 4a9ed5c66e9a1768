// Names of documents on the screen and on paper.
#pragma once

#include <cstdint>

struct App;

// A name on the screen or paper: control bytes (00h-1Fh, 7Fh) as '?', at
// most max_chars of it.
void print_name(App& app, const char* name, uint32_t max_chars = UINT32_MAX);
// The name on line 2 from column 20 of a new page.
void print_name_at_page_top(App& app, const char* name);
