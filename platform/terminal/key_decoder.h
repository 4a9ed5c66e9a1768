// Terminal input to PC keystrokes.
//
// Terminals send keys as bytes: printable characters as themselves (UTF-8
// beyond ASCII), Ctrl+letter as 01h-1Ah, Alt+key as Esc before the key, and
// the keys that type nothing as escape sequences (xterm, tmux and the Linux
// console differ; all their forms are known here). The decoder turns them
// into KeyStrokes as the keyboard BIOS gives them, scan code high and
// character low, for a US keyboard.
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

// One byte of input, waiting at most timeout_ms (-1: as long as it takes);
// -1 when none came in time.
using ByteReader = std::function<int(int timeout_ms)>;

// The longest wait after an Esc for the rest of a sequence: a lone Esc must
// still feel immediate.
constexpr int kMaxEscDelayMs = 50;

class KeyDecoder {
 public:
  // esc_delay_ms: how long a lone Esc waits to be told from the start of a
  // sequence or an Alt key (capped at kMaxEscDelayMs).
  explicit KeyDecoder(int esc_delay_ms);

  // Reads bytes until one key is complete. 0: the bytes were no key (an
  // unknown or cut-off sequence, a character the PC cannot type); they are
  // consumed.
  uint16_t next(const ByteReader& read);

  int esc_delay_ms() const { return esc_delay_ms_; }

 private:
  int take(const ByteReader& read, int timeout_ms);
  uint16_t after_esc(const ByteReader& read);
  uint16_t csi(const ByteReader& read);
  uint16_t ss3(const ByteReader& read);
  uint16_t utf8(const ByteReader& read, int lead);

  int esc_delay_ms_;
  int pushed_back_ = -1;  // a byte read ahead that starts the next key
};

// The key a single byte gives: ASCII characters and control codes.
uint16_t key_for_byte(uint8_t b);

}  // namespace pc
