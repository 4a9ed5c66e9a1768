// The key decoder over arbitrary terminal bytes.
//  - Burst (all bytes at once): every call ends, takes at least one byte and
//    at most a bounded run, and gives 0 or a keystroke of a PC keyboard.
//  - Typed slowly (every wait for the rest of a sequence times out): each
//    byte is a key of its own, exactly as a single byte gives it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/scan_codes.h"
#include "platform/terminal/key_decoder.h"
#include "tests/fuzz/check.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool slow = false;
  int read(int timeout_ms) {
    if (pos == size || (slow && timeout_ms >= 0)) return -1;
    return data[pos++];
  }
};

// The longest sequence the decoder reads before it gives up on it.
constexpr size_t kLongestSequence = 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input burst{data, size};
  pc::KeyDecoder decoder(25);
  const pc::ByteReader read_burst = [&burst](int t) { return burst.read(t); };
  while (burst.pos < size || decoder.pending()) {
    const size_t before = burst.pos;
    const bool had_pending = decoder.pending();
    const uint16_t key = decoder.next(read_burst);
    check(burst.pos > before || had_pending);
    check(burst.pos - before <= kLongestSequence);
    // Every key has a scan code, but the PC's characters beyond ASCII.
    check(key == 0 || (key >> 8) != 0 || (key & 0xFF) >= 0x80);
  }

  Input slow{data, size};
  slow.slow = true;
  pc::KeyDecoder typed(25);
  const pc::ByteReader read_slow = [&slow](int t) { return slow.read(t); };
  for (size_t i = 0; i < size; ++i) {
    const uint16_t key = typed.next(read_slow);
    check(slow.pos == i + 1);
    check(!typed.pending());
    const uint8_t b = data[i];
    check(key == (b == 0x1B ? pc::keys::kEsc : pc::key_for_byte(b)));
  }
  return 0;
}
