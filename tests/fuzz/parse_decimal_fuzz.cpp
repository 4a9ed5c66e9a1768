// parse_decimal over arbitrary text, against a plain reference: signs
// anywhere (the last counts), one decimal point skipped, at most ten
// digits read, the unsigned value within 32 bits and a signed one within
// 31, a negative value in two's complement.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "applib/7_keyboard/keyboard.h"
#include "tests/fuzz/check.h"

namespace {

struct Reference {
  bool ok;
  uint32_t value;
};

Reference reference(const std::string& text) {
  uint64_t value = 0;
  char sign = 0;
  bool point = false;
  int digits = 0;
  for (const char c : text) {
    if (c == '+' || c == '-') {
      sign = c;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<uint64_t>(c - '0');
      if (value > 0xFFFFFFFFu) return {false, 0};
      if (++digits == 10) break;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return {false, 0};
    }
  }
  if (sign && value >= 0x80000000u) return {false, 0};
  const uint32_t v = static_cast<uint32_t>(value);
  return {true, sign == '-' ? 0u - v : v};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));  // the text ends at its NUL
  const std::optional<uint32_t> got = parse_decimal(text.c_str());
  const Reference want = reference(text);
  check(got.has_value() == want.ok && (!got || *got == want.value));
  return 0;
}
