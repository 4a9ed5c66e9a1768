// The ASCII bytes the streams give a meaning to: the digits.
#include <gtest/gtest.h>

#include "platform/ascii.h"

namespace {

TEST(IsDigit, ExactlyZeroToNine) {
  for (int c = 0; c < 256; ++c) EXPECT_EQ(pc::is_digit(static_cast<uint8_t>(c)), c >= '0' && c <= '9') << c;
}

}  // namespace
