// The ASCII bytes the PC's text and printer streams give a meaning to, one
// name each for the library and the platform.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint8_t kEscapeByte = 0x1B;  // ESC, which opens every printer control

constexpr bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace pc
