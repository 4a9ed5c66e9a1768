// Printing headings: the move to a heading's line on paper, its bytes, and
// the run of capitals carried from one block to the next. What a block
// prints is gathered in the program's state and handed over as one run.
#pragma once

#include <cstdint>

#include "headscan/state.h"

struct App;

// The printable run from start on is a heading: printed on its line, the line
// moved on. Returns the offset of the byte that ended it.
uint16_t print_heading(App& app, Headscan& hs, const uint8_t* buffer, uint16_t length, uint16_t start);
// set_position to print_pos, on paper.
void move_to_print_pos(App& app, Headscan& hs);
// Hands what the block has printed so far to the printer.
void hand_printed(App& app, Headscan& hs);
// The heading whose run of capitals began in an earlier block: the kept
// bytes, then its rest from the start of this block when it went on into
// it. Returns the offset of the byte that ended it in this block, or p when
// it ended in the earlier block.
uint16_t print_carried_heading(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p);
// At the end of a block: keeps an open run of capitals for the next one.
void carry_open_run(Headscan& hs, const uint8_t* b, uint16_t length);
