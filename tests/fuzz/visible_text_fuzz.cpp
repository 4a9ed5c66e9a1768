// visible_text over arbitrary bytes: what it gives holds no control byte
// (C0, DEL, and no C1 control or malformed sequence in its UTF-8), and
// reading its escapes back gives the input again, so nothing is lost.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/visible_text.h"
#include "tests/fuzz/check.h"

namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::string out = pc::visible_text(in);
  std::string back;
  for (size_t i = 0; i < out.size();) {
    const uint8_t b = static_cast<uint8_t>(out[i]);
    check(b >= 0x20 && b != 0x7F);
    if (b == '\\') {
      check(i + 1 < out.size());
      if (out[i + 1] == '\\') {
        back += '\\';
        i += 2;
      } else {
        check(out[i + 1] == 'x' && i + 3 < out.size());
        back += static_cast<char>(hex(out[i + 2]) << 4 | hex(out[i + 3]));
        i += 4;
      }
      continue;
    }
    // A letter beyond ASCII: well-formed, and from U+00A0 up.
    size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    check(b < 0x80 || b >= 0xC2);
    check(i + n <= out.size());
    if (b == 0xC2) check(static_cast<uint8_t>(out[i + 1]) >= 0xA0);
    for (size_t k = 1; k < n; ++k) check((static_cast<uint8_t>(out[i + k]) & 0xC0) == 0x80);
    back.append(out, i, n);
    i += n;
  }
  check(back == in);
  return 0;
}
