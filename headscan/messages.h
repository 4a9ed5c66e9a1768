// The heading printer's message table and places, and its title texts.
#pragma once

#include <cstdint>

struct App;

extern const uint8_t MessageTable[];
extern const uint8_t MessagePlaces[];
extern const char ProductTitle[];
extern const char HomeCaption[];

// Makes the program's messages and title texts the library's.
void install_messages(App& app);
