// The heading printer's message table and places, and its title texts.
#pragma once

#include <cstdint>

struct App;

extern const uint8_t kMessageTable[];
extern const uint8_t kMessagePlaces[];
extern const char kProductTitle[];
extern const char kHomeCaption[];

// Makes the program's messages and title texts the library's.
void install_messages(App& app);
// The bell, "Unable to Open File" and "Press ENTER To Continue", and a key.
void tell_open_failure(App& app);
