// The scan's fast stretch: the bytes that change nothing while no run of
// capitals is open and no marker is held.
#pragma once

#include <cstdint>

struct QuietSkip {
  uint16_t p;                // the first byte that may change something, or the length
  uint8_t spaces_passed;     // spaces among the bytes passed over
};

// From p on: stops at a form feed, a marker, a capital that a capital, a
// space, a full stop or a form feed follows (or that ends the block), or
// at the space that brings `spaces` (spaces still to count; 0: none are
// counted) to 0. Reads nothing at or beyond length.
QuietSkip skip_quiet_bytes(const uint8_t* b, uint16_t p, uint16_t length, uint8_t spaces);
