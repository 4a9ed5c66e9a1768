// The directory scan: count documents of the current directory, in the
// order of their names, each printed on its page and listed on the screen.
#pragma once

#include <cstdint>

#include "headscan/state.h"

struct App;

// The scan's answer when the directory ran out of files before its count.
constexpr uint16_t kScanExhausted = 0xFFFF;

uint16_t scan_directory(App& app, Headscan& hs, uint16_t count);
