#include "platform/terminal/key_decoder.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/scan_codes.h"
#include "platform/utf8.h"

namespace pc {
namespace {

constexpr uint16_t extended(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

// F1-F10 plain, with Shift, with Ctrl, with Alt: the BIOS's four rows.
constexpr uint8_t kFunctionRow[4] = {0x3B, 0x54, 0x5E, 0x68};
constexpr uint8_t kF11Row[4] = {0x85, 0x87, 0x89, 0x8B};

// The xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4) as a BIOS row.
int modifier_row(int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 4) return 2;
  if (bits & 2) return 3;
  if (bits & 1) return 1;
  return 0;
}

// Function key n (1-12) with a modifier parameter.
uint16_t function_key(int n, int modifier) {
  const int row = modifier_row(modifier);
  if (n <= 10) return extended(static_cast<uint8_t>(kFunctionRow[row] + n - 1));
  return extended(static_cast<uint8_t>(kF11Row[row] + n - 11));
}

// The final byte of a cursor-key sequence (CSI or SS3 form).
uint16_t cursor_key(int final_byte) {
  switch (final_byte) {
    case 'A': return extended(scan::kUp);
    case 'B': return extended(scan::kDown);
    case 'C': return extended(scan::kRight);
    case 'D': return extended(scan::kLeft);
    case 'H': return extended(scan::kHome);
    case 'F': return extended(scan::kEnd);
    default: return 0;
  }
}

// CSI n ~ : the editing keys and the function keys by number.
uint16_t tilde_key(int n, int modifier) {
  switch (n) {
    case 1: case 7: return extended(scan::kHome);
    case 2: return extended(scan::kIns);
    case 3: return extended(scan::kDel);
    case 4: case 8: return extended(scan::kEnd);
    case 5: return extended(scan::kPgUp);
    case 6: return extended(scan::kPgDn);
    case 11: case 12: case 13: case 14: case 15: return function_key(n - 10, modifier);
    case 17: case 18: case 19: case 20: case 21: return function_key(n - 11, modifier);
    case 23: case 24: return function_key(n - 12, modifier);
    default: return 0;
  }
}

// SS3 forms of the numeric keypad in application mode: ESC O j .. ESC O y.
struct KeypadKey {
  char final_byte;
  uint16_t key;
};
constexpr KeypadKey kKeypad[] = {
    {'M', 0x1C0D}, {'j', 0x372A}, {'k', 0x4E2B}, {'m', 0x4A2D}, {'n', 0x532E},
    {'o', 0x352F}, {'p', 0x5230}, {'q', 0x4F31}, {'r', 0x5032}, {'s', 0x5133},
    {'t', 0x4B34}, {'u', 0x4C35}, {'v', 0x4D36}, {'w', 0x4737}, {'x', 0x4838},
    {'y', 0x4939},
};

// Alt with a character key: the key's scan code and no character, shifted
// or not. The keys of the digit row, - and = have scan codes of their own
// under Alt (Alt-1 78h .. Alt-0 81h, Alt-- 82h, Alt-= 83h).
uint16_t alt_key(uint8_t c) {
  if (c == 0x0D) return extended(0x1C);
  if (c == 0x7F || c == 0x08) return extended(0x0E);
  if (c == 0x09) return extended(0xA5);
  const uint8_t key = scan_code_for_ascii(c);
  if (key >= 0x02 && key <= 0x0D) return extended(static_cast<uint8_t>(scan::kAlt1 + (key - 0x02)));
  return extended(key);
}

}  // namespace

uint16_t key_for_byte(uint8_t b) {
  if (b == 0x7F) return keys::kBackspace;  // the Backspace key of most terminals
  if (b >= 0x80) return 0;
  return key_for_char(b);
}

KeyDecoder::KeyDecoder(int esc_delay_ms)
    : esc_delay_ms_(std::clamp(esc_delay_ms, 0, kMaxEscDelayMs)) {}

int KeyDecoder::take(const ByteReader& read, int timeout_ms) {
  if (pushed_back_ >= 0) {
    const int b = pushed_back_;
    pushed_back_ = -1;
    return b;
  }
  return read(timeout_ms);
}

uint16_t KeyDecoder::next(const ByteReader& read) {
  const int b = take(read, -1);
  if (b < 0) return 0;
  if (b == 0x1B) return after_esc(read);
  if (b >= 0x80) return utf8(read, b);
  return key_for_byte(static_cast<uint8_t>(b));
}

uint16_t KeyDecoder::after_esc(const ByteReader& read) {
  const int b = take(read, esc_delay_ms_);
  if (b < 0) return keys::kEsc;  // nothing followed in time: the Esc key itself
  if (b == '[') return csi(read);
  if (b == 'O') return ss3(read);
  if (b >= 0x20 && b < 0x7F) return alt_key(static_cast<uint8_t>(b));
  if (b == 0x0D || b == 0x7F || b == 0x08 || b == 0x09) return alt_key(static_cast<uint8_t>(b));
  // Esc, then a key that is no Alt combination: both count.
  pushed_back_ = b;
  return keys::kEsc;
}

uint16_t KeyDecoder::csi(const ByteReader& read) {
  int b = take(read, esc_delay_ms_);
  if (b < 0) return alt_key('[');
  if (b == '[') {
    // Linux console F1-F5: ESC [ [ A .. ESC [ [ E.
    b = take(read, esc_delay_ms_);
    if (b >= 'A' && b <= 'E') return function_key(b - 'A' + 1, 1);
    return 0;
  }
  int params[2] = {0, 0};
  int count = 0;
  // Parameter and intermediate bytes up to the final byte; a sequence that
  // never ends is dropped after a bounded number of bytes.
  for (int length = 0; length < 16; ++length) {
    if (b < 0) return 0;
    if (b >= '0' && b <= '9') {
      if (count < 2) params[count] = std::min(params[count] * 10 + (b - '0'), 9999);
    } else if (b == ';') {
      ++count;
    } else if (b >= 0x40 && b <= 0x7E) {
      const int n = params[0] == 0 ? 1 : params[0];
      const int modifier = params[1];
      if (b == '~') return tilde_key(n, modifier);
      if (b >= 'P' && b <= 'S') return function_key(b - 'P' + 1, modifier);  // xterm F1-F4 with modifiers
      if (b == 'Z') return 0x0F00;  // Shift-Tab
      return cursor_key(b);
    } else if (b < 0x20 || b > 0x7E) {
      return 0;  // not part of a sequence
    }
    b = take(read, esc_delay_ms_);
  }
  return 0;
}

uint16_t KeyDecoder::ss3(const ByteReader& read) {
  int b = take(read, esc_delay_ms_);
  if (b < 0) return alt_key('O');
  // Old xterms put a modifier digit between O and the final byte.
  int modifier = 0;
  if (b >= '1' && b <= '9') {
    modifier = b - '0';
    b = take(read, esc_delay_ms_);
    if (b < 0) return 0;
  }
  if (b >= 'P' && b <= 'S') return function_key(b - 'P' + 1, modifier);
  for (const KeypadKey& k : kKeypad) {
    if (k.final_byte == b) return k.key;
  }
  return cursor_key(b);
}

uint16_t KeyDecoder::utf8(const ByteReader& read, int lead) {
  const Utf8Lead first = utf8_lead(static_cast<uint8_t>(lead));
  if (first.length == 0) return 0;  // a stray continuation byte or no UTF-8 at all
  char32_t u = first.bits;
  for (int i = 1; i < first.length; ++i) {
    const int b = take(read, esc_delay_ms_);
    if (b < 0) return 0;
    if (!utf8_continuation(static_cast<uint8_t>(b))) {
      pushed_back_ = b;
      return 0;
    }
    u = utf8_add(u, static_cast<uint8_t>(b));
  }
  // A character of the PC's set beyond ASCII comes, as with Alt and the
  // numeric keypad, with scan code 0.
  const int c = cp437_from_unicode(u);
  return c < 0 ? 0 : static_cast<uint16_t>(c);
}

}  // namespace pc
