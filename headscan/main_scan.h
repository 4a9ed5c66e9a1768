// The main scan of a block from p on, after the title phase: from one
// notable byte to the next (notable_bytes.h), most runs of capitals
// decided from their first bytes (run_ahead.h), form feeds and markers
// looked at many bytes at a time; what is left goes one byte at a time
// (byte_steps.h). What it prints is byte for byte what the bytes one by
// one would print.
#pragma once

#include <cstdint>

#include "headscan/state.h"

struct App;

void main_scan(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p);
