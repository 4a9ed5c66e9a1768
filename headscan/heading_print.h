// Printing headings: the move to a heading's line on paper, its bytes, and
// the run of capitals carried from one block to the next. What a block
// prints is gathered in the program's state and handed over as one run.
// A heading's move and bytes are inline, in the scan's loop; what is rare
// (a full room, a page past line 255) is not.
#pragma once

#include <cstdint>

#include "applib/app.h"
#include "headscan/heading_bytes.h"
#include "headscan/printable_run.h"
#include "headscan/state.h"

// The printer's room for what a block prints, taken at its start.
void open_printed(App& app, Headscan& hs);
// Hands what the block has printed so far to the printer, and takes the
// room for what comes next.
void hand_printed(App& app, Headscan& hs);
// Hands what the block has printed to the printer, at its end.
void close_printed(App& app, Headscan& hs);
// print_pos past line 255, moved back into a byte's count (put_move).
void wrap_print_pos(App& app, HeadingScan& scan);
// The rest of a run that filled the room from q on: room after room.
// Returns the offset of the byte that ended it.
uint16_t put_run_rest(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t q);

// A heading's move and at least its first thirty-two bytes fit.
constexpr size_t kHeadingRoom = kMostMoveBytes + 32;
constexpr ColumnMove kHeadingMove = column_move(PaperPos::column);

// The bytes of the move to print_pos into hs.printed from `used` on, which
// has room for them; returns the bytes used after them.
[[gnu::always_inline]] inline size_t put_move(App& app, Headscan& hs, size_t used) {
  HeadingScan& scan = hs.scan;
  if (scan.print_pos.line > UINT8_MAX) [[unlikely]] wrap_print_pos(app, scan);
  return used + printer_move_bytes(app, static_cast<uint8_t>(scan.print_pos.line), kHeadingMove, hs.printed + used);
}

// set_position to print_pos, on paper.
inline void move_to_print_pos(App& app, Headscan& hs) {
  if (hs.printed_room - hs.printed_size < kMostMoveBytes) hand_printed(app, hs);
  hs.printed_size = put_move(app, hs, hs.printed_size);
}

// The printable run from start on is a heading: printed on its line, the line
// moved on. Returns the offset of the byte that ended it (length when it ran
// to the end); that byte is not classified here.
template <bool kAvx2 = false>
[[gnu::always_inline]] inline uint16_t print_heading(App& app, Headscan& hs, const uint8_t* b, uint16_t length,
                                                     uint16_t start) {
  hs.scan.found = true;
  if (hs.printed_room - hs.printed_size < kHeadingRoom) hand_printed(app, hs);
  const size_t used = put_move(app, hs, hs.printed_size);
  const size_t room = hs.printed_room - used;
  uint16_t q = copy_printable_run<kAvx2>(hs.printed + used, room, b, start, length);
  hs.printed_size = used + (q - start);
  // Only a copy that filled the room may have stopped short of the run's end.
  if (static_cast<size_t>(q - start) == room && q < length) [[unlikely]] q = put_run_rest(app, hs, b, length, q);
  ++hs.scan.print_pos.line;
  hs.scan.space_count = kSpacesBeforeGap;
  return q;
}

// The heading whose run of capitals began in an earlier block: the kept
// bytes, then its rest from the start of this block when it went on into
// it. Returns the offset of the byte that ended it in this block, or p when
// it ended in the earlier block.
uint16_t print_carried_heading(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p);
// At the end of a block: keeps an open run of capitals for the next one.
void carry_open_run(Headscan& hs, const uint8_t* b, uint16_t length);
