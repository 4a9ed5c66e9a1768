// The keys below the screen: the bell.
#include <gtest/gtest.h>

#include "applib/app.h"
#include "platform/scripted.h"

namespace {

TEST(Beep, RingsTheBellAndLeavesTheScreen) {
  pc::ScriptedMachine m;
  App app(m);
  m.set_cursor(3, 3);
  beep(app);
  EXPECT_EQ(m.bells(), 1);
  EXPECT_EQ(m.cursor_col(), 3);
  EXPECT_EQ(m.char_at(3, 3), ' ');
}

}  // namespace
