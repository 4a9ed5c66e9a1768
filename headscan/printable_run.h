// Where a run of printable bytes ends: a heading is printed up to it.
#pragma once

#include <cstdint>

// The first offset from q on whose byte is not printable, or length.
// Reads nothing at or beyond length.
uint16_t printable_run_end(const uint8_t* b, uint16_t q, uint16_t length);
