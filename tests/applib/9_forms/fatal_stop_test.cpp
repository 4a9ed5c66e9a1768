// The fatal stop the basic files and the menu groups end in: its lines
// below the caller's, one key, and nothing after it.
#include <gtest/gtest.h>

#include "applib/app.h"
#include "platform/scripted.h"

namespace {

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

}  // namespace
