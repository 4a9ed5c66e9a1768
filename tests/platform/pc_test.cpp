// The stand-in PC's video BIOS over its text buffer: teletype output.
#include <gtest/gtest.h>

#include "platform/scripted.h"

namespace {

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

}  // namespace
