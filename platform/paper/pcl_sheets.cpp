/*
 * Interprets a byte stream of text and PCL commands as sheets of character cells. feed() runs each
 * byte through a state machine kept in members, so an escape sequence may be split between calls.
 * Printable bytes go into the current sheet at the cursor, and eject_sheet() hands the sheet to
 * the callback on a form feed, a full page or the end. end() must follow the last feed(), or a
 * partly filled sheet is not handed over.
 */
#include "platform/paper/pcl_sheets.h"

#include <algorithm>
#include <utility>

#include "platform/ascii.h"

namespace pc {

namespace {

// A value beyond this says nothing more: it only has to stay in range.
constexpr long kMaxValue = 1L << 30;

int clamp_column(long n) { return static_cast<int>(std::clamp(n, 0L, static_cast<long>(kMaxSheetColumn))); }

}  // namespace

PclSheets::PclSheets(int lines_per_sheet, Eject eject)
    : lines_per_sheet_(std::max(lines_per_sheet, 1)), eject_(std::move(eject)) {}

void PclSheets::feed(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = data[i];
    switch (state_) {
      case State::Text:
        text_byte(b);
        break;
      case State::Escape:
        escape_byte(b);
        break;
      case State::EscapeDash:  // ESC/P underline: 0/1 or the digits
        underline_ = b == 1 || b == '1';
        state_ = State::Text;
        break;
      case State::Group:
        // A parameterised sequence: ESC, its introducer, a group byte, then
        // values each ended by a parameter byte, lower case while more follow.
        state_ = State::Value;
        sign_ = negative_ = false;
        value_ = 0;
        // The group byte is optional: a byte outside this range already begins the first value and
        // falls through.
        if (b >= 0x60 && b <= 0x7E) {
          group_ = b;
          break;
        }
        [[fallthrough]];
      case State::Value:
        state_ = State::Digits;
        if (b == '+' || b == '-') {
          sign_ = true;
          negative_ = b == '-';
          break;
        }
        [[fallthrough]];
      case State::Digits:
        if (is_digit(b)) {
          value_ = std::min(value_ * 10 + (b - '0'), kMaxValue);
        } else if (b == '.') {
          state_ = State::Fraction;
        } else {
          parameter(b);
        }
        break;
      case State::Fraction:
        // The digits of a fraction are dropped, so 2.7 counts as 2.
        if (!is_digit(b)) parameter(b);
        break;
      case State::Data:
        // The bytes are passed over uninterpreted, so an escape byte among them starts nothing.
        // parameter() enters this state with a count above 0, so the countdown meets 0 exactly.
        if (--data_left_ == 0) state_ = data_more_ ? State::Value : State::Text;
        break;
    }
  }
}

void PclSheets::end() {
  if (written_) eject_sheet();
}

void PclSheets::text_byte(uint8_t b) {
  switch (b) {
    case 0x0D:
      column_ = 0;
      break;
    case 0x0A:
      line_feed();
      break;
    case 0x0C:
      // The printer has just put out a full sheet by itself: this form feed
      // ends that page, not another, empty one.
      if (overflowed_ && !written_) {
        overflowed_ = false;
      } else {
        eject_sheet();
      }
      column_ = 0;
      break;
    case 0x08:
      if (column_ > 0) --column_;
      break;
    case 0x09:
      // On to the next multiple of 8: from column 3 to 8, from 8 to 16.
      column_ = clamp_column((column_ / 8 + 1) * 8);
      break;
    case kEscapeByte:
      state_ = State::Escape;
      break;
    default:
      if (b >= 0x20 && b != 0x7F) place(b);
      break;
  }
}

void PclSheets::escape_byte(uint8_t b) {
  state_ = State::Text;
  if (b == '-') {
    state_ = State::EscapeDash;
  } else if (b == 'C') {
    underline_ = true;
  } else if (b == 'D') {
    underline_ = false;
  } else if (b >= 0x21 && b <= 0x2F) {
    introducer_ = b;
    group_ = 0;
    state_ = State::Group;
  }
  // Any other ESC x is a two-byte command: skipped.
}

void PclSheets::parameter(uint8_t p) {
  const uint8_t param = p >= 0x60 ? static_cast<uint8_t>(p - 0x20) : p;  // upper case
  const bool more = p >= 0x60 && p <= 0x7E;  // an upper-case byte ends the sequence
  const long delta = negative_ ? -value_ : value_;
  state_ = more ? State::Value : State::Text;
  if (introducer_ == '&' && group_ == 'a' && param == 'C') {
    // A signed value moves relative to the cursor: at column 10, -3 goes to 7 and -20 stops at 0.
    column_ = clamp_column(sign_ ? column_ + delta : value_);
  } else if (introducer_ == '&' && group_ == 'a' && param == 'R') {
    const long to = sign_ ? line_ + delta : value_;
    line_ = static_cast<int>(std::clamp(to, 0L, static_cast<long>(lines_per_sheet_ - 1)));
  } else if (introducer_ == '&' && group_ == 'd' && param == 'D') {
    underline_ = true;
  } else if (introducer_ == '&' && group_ == 'd' && param == '@') {
    underline_ = false;
  } else if (param == 'W' && value_ > 0) {  // binary data follows
    data_left_ = value_;
    data_more_ = more;
    state_ = State::Data;
  }
  sign_ = negative_ = false;
  value_ = 0;
}

void PclSheets::place(uint8_t b) {
  auto& lines = sheet_.lines;
  if (static_cast<size_t>(line_) >= lines.size()) lines.resize(static_cast<size_t>(line_) + 1);
  SheetLine& l = lines[static_cast<size_t>(line_)];
  if (static_cast<size_t>(column_) >= l.size()) l.resize(static_cast<size_t>(column_) + 1);
  l[static_cast<size_t>(column_)] = SheetCell{b, underline_};
  // At the last column the cursor stays put, so further characters overwrite that cell.
  if (column_ < kMaxSheetColumn) ++column_;
  written_ = true;
  overflowed_ = false;
}

void PclSheets::line_feed() {
  ++line_;
  // A blank line counts as written, so end() still puts out a sheet of blank lines.
  written_ = true;
  overflowed_ = false;
  if (line_ >= lines_per_sheet_) {
    eject_sheet();
    // On a 60-line sheet, 60 lines each ended by a line feed and then a form feed give one sheet,
    // not two.
    overflowed_ = true;
  }
}

void PclSheets::eject_sheet() {
  // The callback gets the sheet before its lines are cleared; the column and the underline carry
  // over to the next one.
  eject_(sheet_);
  sheet_.lines.clear();
  line_ = 0;
  written_ = false;
}

}  // namespace pc
