// Typed decimal numbers: signs anywhere (the last counts), one decimal
// point skipped, at most ten digits, 32-bit limits.
#include "applib/7_keyboard/keyboard.h"

#include "platform/ascii.h"

std::optional<uint32_t> parse_decimal(const char* text) {
  constexpr std::nullopt_t kFailed = std::nullopt;
  uint32_t value = 0;
  char sign = 0;
  bool point_seen = false;
  int budget = 10;
  for (const char* p = text; *p != '\0' && budget > 0; ++p) {
    const uint8_t c = static_cast<uint8_t>(*p);
    if (c == '+' || c == '-') {
      sign = static_cast<char>(c);
    } else if (pc::is_digit(c)) {
      const Product64 times10 = mul32(value, 10);
      if (times10.word[2] != 0 || times10.word[3] != 0) return kFailed;
      const uint32_t low = static_cast<uint32_t>(times10.word[1]) << 16 | times10.word[0];
      const uint32_t sum = low + (c - '0');
      if (sum < low) return kFailed;  // carried out of 32 bits
      value = sum;
      --budget;
    } else if (c == '.' && !point_seen) {
      point_seen = true;
    } else {
      return kFailed;
    }
  }
  if (sign != 0 && (value & 0x80000000u) != 0) return kFailed;
  if (sign == '-') value = ~value + 1;
  return value;
}
