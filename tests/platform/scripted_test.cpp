// The scripted machine the tests drive: keys that run out, keys for typed
// characters.
#include <gtest/gtest.h>

#include "platform/scripted.h"

namespace {

TEST(ScriptedMachine, RunningOutOfKeysFailsAtOnce) {
  pc::ScriptedMachine m;
  EXPECT_THROW(m.read_key(), pc::ScriptExhausted);
  EXPECT_EQ(pc::key_for_char('Y'), 0x1559);
  EXPECT_EQ(pc::key_for_char('y'), 0x1579);
}

}  // namespace
