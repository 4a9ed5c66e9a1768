/*
 * Keeps a screen of character and attribute pairs in one array that the cursor, output and scroll
 * routines share. DOS output runs through teletype(), which moves the cursor and calls scroll_up()
 * once it passes the last row. Printer runs are broken into single bytes for the virtual hooks,
 * and bytes gathered in the machine's own room take that same path.
 */
#include "platform/pc.h"

#include <algorithm>
#include <cstring>

namespace pc {

Machine::Machine(DriveMap drives, uint32_t memory_paragraphs)
    : memory_(memory_paragraphs), files_(std::make_unique<DosFiles>(std::move(drives))) {
  for (int i = 0; i < kTextBufferBytes; i += 2) {
    text_[i] = ' ';
    text_[i + 1] = 0x07;
  }
}

Machine::~Machine() = default;

void Machine::dos_put_char(uint8_t c) {
  // Handled here because teletype() drops everything, BEL included, while the cursor is off the
  // screen.
  if (c == 0x07) {
    bell();
    return;
  }
  teletype(c);
}

void Machine::dos_end_program(uint8_t exit_code) { throw ProgramEnd{exit_code}; }

void Machine::printer_bytes(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // No time-out: a printer that is never ready holds the program here.
    while (!(printer_status() & kPrinterNotBusy)) {
    }
    printer_byte(bytes[i]);
  }
}

std::span<uint8_t> Machine::printer_room(size_t want) {
  constexpr size_t kLeastRoom = 8192;
  // The room never shrinks; growing it may move it, so a span from an earlier call must not be
  // used after this one.
  printer_room_.resize(std::max({printer_room_.size(), want, kLeastRoom}));
  return printer_room_;
}

void Machine::printer_gathered(size_t n) { printer_bytes(printer_room_.data(), n); }

void Machine::set_cursor(uint8_t row, uint8_t col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

void Machine::scroll_up(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                        uint8_t n, uint8_t attr) {
  // The BIOS clips the window to the screen.
  if (bottom >= kRows) bottom = kRows - 1;
  if (right >= kCols) right = kCols - 1;
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  if (n == 0 || n >= height) n = 0;
  // Going from the top down reads each source row before it is overwritten. With rows 0 to 24 and
  // n = 1, row 0 takes row 1, and row 24, whose source would be 25, is blanked.
  for (int r = top; r <= bottom; ++r) {
    const int from = r + n;
    for (int c = left; c <= right; ++c) {
      uint8_t* cell = &text_[cell_offset(r, c)];
      if (n != 0 && from <= bottom) {
        const uint8_t* src = &text_[cell_offset(from, c)];
        cell[0] = src[0];
        cell[1] = src[1];
      } else {
        cell[0] = ' ';
        cell[1] = attr;
      }
    }
  }
}

void Machine::write_char_attr(uint8_t c, uint8_t attr, uint16_t count) {
  // Function 09h writes from the cursor on without moving it, and stops at
  // the end of the page.
  int at = cursor_row_ * kCols + cursor_col_;
  // From row 24, column 70, at starts at 1990, so at most 10 cells are written whatever the count.
  for (uint16_t i = 0; i < count && at < kRows * kCols; ++i, ++at) {
    text_[at * 2] = c;
    text_[at * 2 + 1] = attr;
  }
}

void Machine::advance_cursor() {
  if (++cursor_col_ < kCols) return;
  cursor_col_ = 0;
  if (++cursor_row_ < kRows) return;
  cursor_row_ = kRows - 1;
  // The BIOS scrolls with the attribute of the cell at the cursor.
  scroll_up(0, 0, kRows - 1, kCols - 1, 1, text_[cell_offset(cursor_row_, 0) + 1]);
}

void Machine::teletype(uint8_t c) {
  if (cursor_row_ >= kRows || cursor_col_ >= kCols) {
    // A cursor placed off the screen writes nowhere.
    return;
  }
  switch (c) {
    case 0x07:
      bell();
      return;
    case 0x08:
      if (cursor_col_ > 0) --cursor_col_;
      return;
    case 0x0D:
      cursor_col_ = 0;
      return;
    case 0x0A:
      if (++cursor_row_ >= kRows) {
        cursor_row_ = kRows - 1;
        scroll_up(0, 0, kRows - 1, kCols - 1, 1,
                  text_[cell_offset(cursor_row_, cursor_col_) + 1]);
      }
      return;
    default:
      // Only the character byte changes; the attribute beside it stays.
      text_[cell_offset(cursor_row_, cursor_col_)] = c;
      advance_cursor();
  }
}

uint16_t Machine::multitasker_buffer(uint16_t presumed) {
  const uint16_t segment = multitasker_answer(presumed);
  // An unchanged answer leaves a segment named earlier in force.
  if (segment != presumed) shadow_segment_ = segment;
  return segment;
}

uint8_t* Machine::video_memory(uint16_t segment) {
  const uint16_t adapter = video_mode() == 7 ? kMonoSegment : kColourSegment;
  // Zero means no shadow segment has been named, so it must not match a request for segment 0.
  if (segment == adapter || (shadow_segment_ != 0 && segment == shadow_segment_)) return text_;
  return nullptr;
}

}  // namespace pc
