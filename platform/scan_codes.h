// Scan codes of a US-layout PC keyboard, as the keyboard BIOS reports them
// in the high byte of a keystroke.
#pragma once

#include <cstdint>

namespace pc {

// Scan code of the key that types each ASCII character (shifted or not);
// control characters carry the scan code of their letter, except the keys
// that have their own: Backspace, Tab, Enter and Esc. 0: no key types it.
inline constexpr uint8_t kAsciiScanCodes[128] = {
    //        0     1     2     3     4     5     6     7     8     9     A     B     C     D     E     F
    /* 00 */ 0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x0E, 0x0F, 0x24, 0x25, 0x26, 0x1C, 0x31, 0x18,
    /* 10 */ 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x01, 0x2B, 0x1B, 0x07, 0x0C,
    /* 20 */ 0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    /* 30 */ 0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    /* 40 */ 0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    /* 50 */ 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    /* 60 */ 0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    /* 70 */ 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,
};

inline constexpr uint8_t scan_code_for_ascii(uint8_t c) { return c < 128 ? kAsciiScanCodes[c] : 0; }

// The KeyStroke a US PC keyboard gives for a plain ASCII character: scan
// code high, character low.
inline constexpr uint16_t key_for_char(uint8_t c) {
  return static_cast<uint16_t>(scan_code_for_ascii(c) << 8 | c);
}

// Scan codes the programs act on by name, and of the keys that type no
// character.
namespace scan {
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t kY = 0x15;     // Y and y alike
inline constexpr uint8_t kF1 = 0x3B;   // F1-F10: 3Bh-44h
inline constexpr uint8_t kF5 = 0x3F;
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kF11 = 0x85;
inline constexpr uint8_t kF12 = 0x86;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52;
inline constexpr uint8_t kDel = 0x53;
inline constexpr uint8_t kAlt1 = 0x78;  // Alt-1..Alt-9: 78h-80h, Alt-0: 81h
}  // namespace scan

// Whole keystrokes, scan code high and character low.
namespace keys {
inline constexpr uint16_t kEnter = 0x1C0D;
inline constexpr uint16_t kEsc = 0x011B;
inline constexpr uint16_t kBackspace = 0x0E08;
inline constexpr uint16_t kTab = 0x0F09;
inline constexpr uint16_t kUp = scan::kUp << 8;
inline constexpr uint16_t kDown = scan::kDown << 8;
inline constexpr uint16_t kLeft = scan::kLeft << 8;
inline constexpr uint16_t kRight = scan::kRight << 8;
inline constexpr uint16_t kF1 = scan::kF1 << 8;
inline constexpr uint16_t kF5 = scan::kF5 << 8;
inline constexpr uint16_t kF10 = scan::kF10 << 8;
inline constexpr uint16_t kAlt9 = 0x8000;
}  // namespace keys

}  // namespace pc
