// The bottom of the runtime: the one way out of a program (end_program,
// unwinding to run_program's entry) and mul32's 64-bit product.
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>

#include "applib/app.h"
#include "platform/scripted.h"

namespace {

// Runs programs to their end through run_program and checks mul32 against known products. A
// scripted machine stands in for the PC, so the exit code and the count of ended sessions can be
// read afterwards. The products come back as 16-bit words, lowest first, which joined puts
// together for comparison with 64-bit arithmetic.
TEST(EndProgram, UnwindsToTheEntryWithExitCodeZero) {
  pc::ScriptedMachine m;
  m.push_key(pc::keys::kEnter);
  int reached = 0;
  const int rc = run_program(m, [&reached](App& app) {
    ++reached;
    end_program(app);
  }).exit_code;
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(m.sessions_ended(), 1);
}

uint64_t joined(const Product64& p) {
  return static_cast<uint64_t>(p.word[3]) << 48 | static_cast<uint64_t>(p.word[2]) << 32 |
         static_cast<uint64_t>(p.word[1]) << 16 | p.word[0];
}

TEST(Mul32, LargestValueSquared) {
  // The square is 0xFFFFFFFE00000001, so each word has its own expected value and swapped words
  // would show.
  const Product64 p = mul32(0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_EQ(p.word[3], 0xFFFF);
  EXPECT_EQ(p.word[2], 0xFFFE);
  EXPECT_EQ(p.word[1], 0x0000);
  EXPECT_EQ(p.word[0], 0x0001);
}

TEST(Mul32, TimesTenAtThe32BitLimit) {
  // 4294967290 is five below the 32-bit limit, so word 2 stays zero; one more in the factor gives
  // 4294967300, which carries into it.
  const Product64 fits = mul32(429496729u, 10);
  EXPECT_EQ(joined(fits), 4294967290u);
  EXPECT_EQ(fits.word[2], 0);
  const Product64 over = mul32(429496730u, 10);
  EXPECT_EQ(joined(over), 4294967300u);
  EXPECT_NE(over.word[2], 0);
}

TEST(Mul32, AgreesWithWideMultiplication) {
  // Values that push carries through every word.
  const uint32_t values[] = {0,          1,          0xFFFF,     0x10000,    0x1FFFF,
                             0xFFFF0000, 0x8000FFFF, 0xFFFFFFFE, 0x7FFFFFFF, 0x12345678,
                             0x0001FFFF, 0xFFFF8001, 0x80000000, 0xDEADBEEF};
  for (uint32_t a : values)
    for (uint32_t b : values)
      EXPECT_EQ(joined(mul32(a, b)), static_cast<uint64_t>(a) * b) << std::hex << a << " * " << b;
}

}  // namespace
