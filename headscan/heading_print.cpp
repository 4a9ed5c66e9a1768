// Printing headings: what is rare beside the inline move and copy (a room
// that fills, a page past line 255), and the run of capitals carried over
// from one block to the next.
#include "headscan/heading_print.h"

#include <algorithm>

void open_printed(App& app, Headscan& hs) {
  const std::span<uint8_t> room = printer_room(app, kHeadingRoom);
  hs.printed = room.data();
  hs.printed_room = room.size();
  hs.printed_size = 0;
}

[[gnu::noinline]] void hand_printed(App& app, Headscan& hs) {
  close_printed(app, hs);
  open_printed(app, hs);
}

void close_printed(App& app, Headscan& hs) {
  printer_gathered(app, hs.printed_size);
  hs.printed = nullptr;
  hs.printed_room = hs.printed_size = 0;
}

[[gnu::noinline]] void wrap_print_pos(App& app, HeadingScan& scan) {
  // The printer line and a position on paper count lines in a byte. Past line
  // 255 both count on from the line the head stands on; only the distance
  // down matters to the move.
  const uint32_t down = scan.print_pos.line - std::min<uint32_t>(app.output.printer_line, scan.print_pos.line);
  app.output.printer_line = 1;
  scan.print_pos.line = 1 + std::min<uint32_t>(down, UINT8_MAX - 1);
}

[[gnu::noinline]] uint16_t put_run_rest(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t q) {
  while (q < length && printable(b[q])) {
    hand_printed(app, hs);
    const uint16_t to = copy_printable_run(hs.printed, hs.printed_room, b, q, length);
    hs.printed_size = to - q;
    q = to;
  }
  return q;
}

namespace {

// Heading bytes as printed: A9h stands for a hyphen.
void print_heading_bytes(App& app, Headscan& hs, const uint8_t* b, size_t n) {
  while (n > 0) {
    if (hs.printed_size == hs.printed_room) hand_printed(app, hs);
    const size_t take = std::min(n, hs.printed_room - hs.printed_size);
    copy_as_printed(hs.printed + hs.printed_size, b, take);
    hs.printed_size += take;
    b += take;
    n -= take;
  }
}

}  // namespace

uint16_t print_carried_heading(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p) {
  HeadingScan& scan = hs.scan;
  scan.found = true;
  if (hs.printed_room - hs.printed_size < kHeadingRoom) hand_printed(app, hs);
  hs.printed_size = put_move(app, hs, hs.printed_size);
  print_heading_bytes(app, hs, hs.carry_area, scan.carried);
  uint16_t q = p;
  if (!scan.carried_ended) {
    // The run went on into this block: its rest is here, from the start.
    const size_t room = hs.printed_room - hs.printed_size;
    q = copy_printable_run(hs.printed + hs.printed_size, room, b, 0, length);
    hs.printed_size += q;
    if (q == room && q < length) q = put_run_rest(app, hs, b, length, q);
  }
  scan.carried = 0;
  ++scan.print_pos.line;
  scan.space_count = kSpacesBeforeGap;
  return q;
}

void carry_open_run(Headscan& hs, const uint8_t* b, uint16_t length) {
  HeadingScan& scan = hs.scan;
  if (scan.caps_count == 0) return;
  if (scan.carried > 0 && scan.carried_ended) return;  // complete already
  // A run begun in this block is kept from its first capital; one kept from
  // an earlier block gets this block's bytes added.
  const uint16_t from = scan.carried > 0 ? 0 : scan.caps_start;
  uint16_t to = from;
  while (to < length && printable(b[to])) ++to;
  const uint32_t kept = uint32_t{scan.carried} + (to - from);
  if (kept > hs.carry_room) {
    // Longer than the carry area holds (a whole block of spaces and full
    // stops after it): the run is given up.
    scan.caps_count = 0;
    scan.carried = 0;
    return;
  }
  std::copy(b + from, b + to, hs.carry_area + scan.carried);
  scan.carried = static_cast<uint16_t>(kept);
  scan.carried_ended = to < length;
}
