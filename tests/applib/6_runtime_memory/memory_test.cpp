#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "applib/app.h"
#include "headscan/headscan.h"
#include "platform/scripted.h"
#include "recpatch/recpatch.h"

namespace {

// The program block keeps the prefix up to 32 bytes above the stand-in stack.
constexpr uint32_t kProgramParagraphs =
    (pc::DosMemory::kStackSegment - pc::DosMemory::kPrefixSegment) +
    (pc::DosMemory::kStackOffset + 32u) / 16;

std::string blank_rows(const pc::ScriptedMachine& m, int except_row) {
  std::string other;
  for (int r = 0; r < pc::kRows; ++r)
    if (r != except_row) other += m.row_text(r);
  return other;
}

TEST(ReserveBuffers, FillsEachBlockWithItsDigitButTheLastParagraph) {
  pc::ScriptedMachine m;
  App app(m);
  reserve_buffers(app, 5);
  ASSERT_EQ(app.memory.block_count, 5);
  for (int i = 0; i < 5; ++i) {
    const uint8_t* b = block_bytes(app, i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], '1' + i);
    EXPECT_EQ(b[63999], '1' + i);
    EXPECT_EQ(b[64000], 0);
    EXPECT_EQ(b[64015], 0);
    if (i > 0) {
      EXPECT_GE(app.memory.block_segments[i], app.memory.block_segments[i - 1] + kBlockParagraphs);
    }
  }
  EXPECT_EQ(block_bytes(app, 5), nullptr);
  EXPECT_EQ(m.key_waits(), 0);
}

TEST(ReserveBuffers, RoomForOneBlockOnlyStopsThePatcherBeforeItDrawsAnything) {
  pc::ScriptedMachine m;
  m.memory().set_pool_paragraphs(kProgramParagraphs + kBlockParagraphs + 4000);
  m.set_multitasker_segment(0x3000);  // would show "Video at " if start-up went on
  m.push_key(pc::key_for_char(' '));
  EXPECT_EQ(run_program(m, recpatch_main).exit_code, 0);
  EXPECT_EQ(m.row_text(24), "ERROR-2 Memory Block NOT Large Enough For Request. Largest=4000" +
                                std::string(80 - 63, ' '));
  EXPECT_EQ(blank_rows(m, 24), std::string(24 * 80, ' '));
  EXPECT_EQ(m.key_waits(), 1);
  EXPECT_EQ(m.sessions_ended(), 1);
}

TEST(ReserveBuffers, DamagedMemoryChainIsReportedOnRow24) {
  pc::ScriptedMachine m;
  App app(m);
  ASSERT_TRUE(shrink_program_memory(app).has_value());
  m.memory().destroy_chain(true);
  m.push_key(pc::keys::kEnter);
  const std::optional<uint16_t> b = allocate_block(app, kBlockParagraphs);
  EXPECT_FALSE(b.has_value());
  EXPECT_EQ(m.row_text(24, 0, 40), "ERROR-2 Memory Control Blocks Destroyed ");
  EXPECT_EQ(m.key_waits(), 1);
}

TEST(ReserveBuffers, FailedShrinkSaysErrorOneAtTheCursorAndEnds) {
  pc::ScriptedMachine m;
  m.memory().fail_resize(true);
  m.set_cursor(5, 7);
  m.push_key(pc::key_for_char('q'));
  EXPECT_EQ(run_program(m, headscan_main).exit_code, 0);
  EXPECT_EQ(m.row_text(5, 0, 15), "       ERROR-1 ");
  EXPECT_EQ(m.key_waits(), 1);
  EXPECT_EQ(m.sessions_ended(), 1);
}

TEST(FillBlock, StaysInsideTheBlockAndTheMemoryHeld) {
  pc::ScriptedMachine m;
  App app(m);
  ASSERT_TRUE(shrink_program_memory(app).has_value());
  const std::optional<uint16_t> segment = allocate_block(app, 3);
  ASSERT_TRUE(segment.has_value());
  const uint16_t b = *segment;
  uint8_t* bytes = m.memory().at(b);
  fill_block(app, b, 3, 'x');
  EXPECT_EQ(bytes[31], 'x');
  EXPECT_EQ(bytes[32], 0);
  fill_block(app, b, 1, 'y');
  fill_block(app, b, 0, 'y');
  EXPECT_EQ(bytes[0], 'x');
  // A count reaching past the pool's end writes nothing.
  fill_block(app, b, 0xFFFF, 'z');
  EXPECT_EQ(bytes[0], 'x');
}

TEST(FatalStop, AnyKeyEndsTheProgramBelowTheCallersLine) {
  pc::ScriptedMachine m;
  m.push_key(pc::key_for_char('x'));
  bool returned = false;
  EXPECT_EQ(run_program(m,
                        [&returned](App& app) {
                          set_position(app, screen_pos(0, 0));
                          print_text(app, "Basic File Missing 115");
                          fatal_stop(app);
                          returned = true;
                        }).exit_code,
            0);
  EXPECT_FALSE(returned);
  EXPECT_EQ(m.row_text(0, 0, 22), "Basic File Missing 115");
  EXPECT_EQ(m.row_text(2, 0, 25), "Check with Kestrelon Rep ");
  EXPECT_EQ(m.row_text(3, 0, 12), "Press ENTER ");
  EXPECT_EQ(m.key_waits(), 1);
  EXPECT_EQ(m.sessions_ended(), 1);
}

uint64_t joined(const Product64& p) {
  return static_cast<uint64_t>(p.word[3]) << 48 | static_cast<uint64_t>(p.word[2]) << 32 |
         static_cast<uint64_t>(p.word[1]) << 16 | p.word[0];
}

TEST(Mul32, LargestValueSquared) {
  const Product64 p = mul32(0xFFFFFFFFu, 0xFFFFFFFFu);
  EXPECT_EQ(p.word[3], 0xFFFF);
  EXPECT_EQ(p.word[2], 0xFFFE);
  EXPECT_EQ(p.word[1], 0x0000);
  EXPECT_EQ(p.word[0], 0x0001);
}

TEST(Mul32, TimesTenAtThe32BitLimit) {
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
