// Printing one heading: the move to its line on paper, its text bytes up to
// the first stop byte, and the line for the next one. What a block prints
// is gathered and goes to the printer as one run.
#include "headscan/heading_print.h"

#include <algorithm>

#include "applib/app.h"
#include "headscan/heading_bytes.h"
#include "headscan/printable_run.h"

void hand_printed(App& app, Headscan& hs) {
  printer_put_bytes(app, hs.printed, hs.printed_size);
  hs.printed_size = 0;
}

namespace {

// The bytes of the move to print_pos, into room that holds them.
void put_move(App& app, Headscan& hs) {
  HeadingScan& scan = hs.scan;
  // The printer line and a position on paper count lines in a byte. Past line
  // 255 both count on from the line the head stands on; only the distance
  // down matters to the move.
  if (scan.print_pos.line > UINT8_MAX) [[unlikely]] {
    const uint32_t down = scan.print_pos.line - std::min<uint32_t>(app.output.printer_line, scan.print_pos.line);
    app.output.printer_line = 1;
    scan.print_pos.line = 1 + std::min<uint32_t>(down, UINT8_MAX - 1);
  }
  const ScreenPos to = screen_pos(static_cast<uint8_t>(scan.print_pos.line), scan.print_pos.column);
  hs.printed_size = static_cast<uint16_t>(hs.printed_size + printer_move_bytes(app, to, hs.printed + hs.printed_size));
}

// Heading bytes as printed: A9h stands for a hyphen.
void print_heading_bytes(App& app, Headscan& hs, const uint8_t* b, size_t n) {
  while (n > 0) {
    if (hs.printed_size == sizeof hs.printed) hand_printed(app, hs);
    const size_t take = std::min(n, sizeof hs.printed - hs.printed_size);
    copy_as_printed(hs.printed + hs.printed_size, b, take);
    hs.printed_size = static_cast<uint16_t>(hs.printed_size + take);
    b += take;
    n -= take;
  }
}

// The printable bytes from start on into what the room holds; returns where
// it stopped.
uint16_t put_run_part(Headscan& hs, const uint8_t* b, uint16_t length, uint16_t start) {
  const uint16_t q =
      copy_printable_run(hs.printed + hs.printed_size, sizeof hs.printed - hs.printed_size, b, start, length);
  hs.printed_size = static_cast<uint16_t>(hs.printed_size + (q - start));
  return q;
}

// The rest of a run that filled the room: room after room.
[[gnu::noinline]] uint16_t put_run_rest(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t q) {
  while (q < length && printable(b[q])) {
    hand_printed(app, hs);
    q = put_run_part(hs, b, length, q);
  }
  return q;
}

// The printable bytes from start on, up to the first stop byte or the end.
uint16_t put_run(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t start) {
  const size_t room = sizeof hs.printed - hs.printed_size;
  const uint16_t q = put_run_part(hs, b, length, start);
  // Only a copy that filled the room may have stopped short of the run's end.
  if (static_cast<size_t>(q - start) == room && q < length) [[unlikely]] return put_run_rest(app, hs, b, length, q);
  return q;
}

// A heading's move and at least its first sixteen bytes fit.
constexpr size_t kHeadingRoom = kMostMoveBytes + 16;

void start_heading(App& app, Headscan& hs) {
  hs.scan.found = true;
  if (sizeof hs.printed - hs.printed_size < kHeadingRoom) hand_printed(app, hs);
  put_move(app, hs);
}

void end_heading(HeadingScan& scan) {
  ++scan.print_pos.line;
  scan.space_count = kSpacesBeforeGap;
}

}  // namespace

void move_to_print_pos(App& app, Headscan& hs) {
  if (sizeof hs.printed - hs.printed_size < kMostMoveBytes) hand_printed(app, hs);
  put_move(app, hs);
}

uint16_t print_heading(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t start) {
  start_heading(app, hs);
  const uint16_t q = put_run(app, hs, b, length, start);
  if (q < length) count_line_feed(hs.scan, b[q]);
  end_heading(hs.scan);
  return q;
}

uint16_t print_carried_heading(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p) {
  HeadingScan& scan = hs.scan;
  start_heading(app, hs);
  print_heading_bytes(app, hs, hs.carry_area, scan.carried);
  uint16_t q = p;
  if (!scan.carried_ended) {
    // The run went on into this block: its rest is here, from the start.
    q = put_run(app, hs, b, length, 0);
    if (q < length) count_line_feed(scan, b[q]);
  }
  scan.carried = 0;
  end_heading(scan);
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
