#include <gtest/gtest.h>

#include "applib/app.h"
#include "platform/scripted.h"

namespace {

TEST(DosMemory, AllocatesAndReportsTheLargestFreeBlock) {
  pc::DosMemory mem;
  // The program holds all memory until it gives some back.
  EXPECT_FALSE(mem.allocate(16).ok());
  ASSERT_TRUE(mem.resize(pc::DosMemory::kPrefixSegment, 0x1000).ok());
  const pc::DosResult a = mem.allocate(4001);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.value, pc::DosMemory::kPrefixSegment + 0x1000u);
  const pc::DosResult too_big = mem.allocate(0xFFFF);
  ASSERT_FALSE(too_big.ok());
  EXPECT_EQ(too_big.error, pc::kErrInsufficientMemory);
  EXPECT_EQ(mem.largest_free(), pc::DosMemory::kPoolEnd - a.value - 4001);
  mem.destroy_chain(true);
  EXPECT_EQ(mem.allocate(1).error, pc::kErrMcbDestroyed);
}

TEST(Machine, TeletypeKeepsTheCellAttributeAndScrollsAtTheBottom) {
  pc::ScriptedMachine m;
  m.write_char_attr(' ', 0x70, 3);
  m.teletype('A');
  EXPECT_EQ(m.char_at(0, 0), 'A');
  EXPECT_EQ(m.attr_at(0, 0), 0x70);
  EXPECT_EQ(m.cursor_col(), 1);
  m.set_cursor(24, 79);
  m.teletype('Z');
  EXPECT_EQ(m.cursor_row(), 24);
  EXPECT_EQ(m.cursor_col(), 0);
  EXPECT_EQ(m.char_at(23, 79), 'Z');
}

TEST(Machine, ProgramEndUnwindsToTheEntryWithExitCodeZero) {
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

TEST(ScriptedMachine, RunningOutOfKeysFailsAtOnce) {
  pc::ScriptedMachine m;
  EXPECT_THROW(m.read_key(), pc::ScriptExhausted);
  EXPECT_EQ(pc::key_for_char('Y'), 0x1559);
  EXPECT_EQ(pc::key_for_char('y'), 0x1579);
}

}  // namespace
