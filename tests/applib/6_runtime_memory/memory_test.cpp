// The memory at start-up: the program's block shrunk, the buffers reserved
// and filled, and the memory stops of both programs on the screen.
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

// Joins the full text of the rows other than except_row, so one comparison with 24 * 80 spaces
// shows that nothing else was drawn.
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
    // The digit fills 64000 bytes, or 4000 paragraphs; the 16 bytes after them are the block's
    // last paragraph and stay zero.
    EXPECT_EQ(b[63999], '1' + i);
    EXPECT_EQ(b[64000], 0);
    EXPECT_EQ(b[64015], 0);
    if (i > 0) {
      // Segments count paragraphs, so a distance of at least kBlockParagraphs means that
      // neighbouring blocks do not overlap.
      EXPECT_GE(app.memory.block_segments[i], app.memory.block_segments[i - 1] + kBlockParagraphs);
    }
  }
  // Five blocks have indexes 0 to 4; the index after the last gives null rather than an address.
  EXPECT_EQ(block_bytes(app, 5), nullptr);
  EXPECT_EQ(m.key_waits(), 0);
}

TEST(ReserveBuffers, RoomForOneBlockOnlyStopsThePatcherBeforeItDrawsAnything) {
  pc::ScriptedMachine m;
  // The pool holds the program and one block with 4000 paragraphs to spare. The second request
  // fails, and that remainder is the figure in the message.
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
  // The program's own block is shrunk before the chain is damaged, so the failure seen below
  // belongs to the allocation and not to the shrink.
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
  // This stop does not move to row 24 as the ERROR-2 ones do. It writes where the cursor stands,
  // so seven blanks come before its text.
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
  // Of three paragraphs two are filled, bytes 0 to 31; byte 32 begins the last one, which is left
  // alone.
  fill_block(app, b, 3, 'x');
  EXPECT_EQ(bytes[31], 'x');
  EXPECT_EQ(bytes[32], 0);
  // With one paragraph nothing remains once the last is left out, and a count of zero must not
  // wrap round to a huge one. The first byte stays 'x' after both calls.
  fill_block(app, b, 1, 'y');
  fill_block(app, b, 0, 'y');
  EXPECT_EQ(bytes[0], 'x');
  // A count reaching past the pool's end writes nothing.
  fill_block(app, b, 0xFFFF, 'z');
  EXPECT_EQ(bytes[0], 'x');
}

}  // namespace
