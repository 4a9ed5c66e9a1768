// The record patcher on big and changing inputs.
#include <gtest/gtest.h>

#include "tests/recpatch/recpatch_fixture.h"

namespace {

using namespace recpatch_test;

// Big and changing inputs: the file's true length and the bytes really read
// decide what is shown and copied. Files of 4 GB and more are sparse.
namespace big_and_changing {

// Runs then at the key wait that when picks out, after the session's own
// recording.
void at_wait(Session& s, std::function<bool(pc::ScriptedMachine&)> when,
             std::function<void()> then) {
  auto record = s.m.on_key_wait;
  s.m.on_key_wait = [record, when, then, done = false](pc::ScriptedMachine& mm) mutable {
    record(mm);
    if (!done && when(mm)) {
      done = true;
      then();
    }
  };
}

bool at_write_question(pc::ScriptedMachine& mm) { return mm.cursor_row() == 10 && mm.cursor_col() == 27; }
bool at_status_line(pc::ScriptedMachine& mm) { return mm.row_text(24, 0, 6) == "ENTRY:"; }

TEST(RecpatchFiles, AStartOffsetInAFileOfFourGigabytesAndMoreIsTakenAgainstItsTrueLength) {
  Session s;
  s.put("XDAT3.TXT", {});
  ASSERT_EQ(truncate(s.c("XDAT3.TXT").c_str(), static_cast<off_t>((uint64_t{1} << 32) + 993)), 0);
  s.answer({"3", "5000", "", "", ""}, kKeyN);
  s.m.push_key(keys::kEsc);
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(s.m.bells(), 0);
  const auto shown = s.status_waits();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text(24, 63, 10), "Record: 14");  // 5000 div 384 + 1
  EXPECT_EQ(shown[0].text(1, 0, 3), "000");
}

TEST(RecpatchFiles, AFileCutBelowTheTypedStartCopiesNothing) {
  Session s;
  s.put("XDAT3.TXT", pattern(3840));
  at_wait(s, at_write_question, [&] { ASSERT_EQ(truncate(s.c("XDAT3.TXT").c_str(), 500), 0); });
  s.answer({"3", "1000", "", "", ""}, kKeyY);
  ASSERT_EQ(s.run(), 0);
  EXPECT_TRUE(s.status_waits().empty());
  EXPECT_TRUE(exists(s.c("XDAT7.TXT")));
  EXPECT_TRUE(s.copy().empty());
}

TEST(RecpatchFiles, AFileCutDuringThePassIsCopiedAsFarAsItsBytesGo) {
  Session s;
  const Bytes file = pattern(200000, 640);
  s.put("XDAT4.TXT", file);
  // The first block is in the buffer already; the second read comes short.
  at_wait(s, at_status_line, [&] { ASSERT_EQ(truncate(s.c("XDAT4.TXT").c_str(), 70000), 0); });
  s.answer({"4", "", "", "", ""}, kKeyY);
  s.m.push_key(keys::kF10);
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(s.copy(), slice(file, 0, 70000));
}

// sysfs gives its files the length of a page, whatever they hold.
TEST(RecpatchFiles, AFileWhoseSizeIsNotItsContentIsCopiedAsItReads) {
  const std::string dir = "/sys/kernel/mm/transparent_hugepage";
  if (access((dir + "/enabled").c_str(), R_OK) != 0) GTEST_SKIP() << "no sysfs here";
  const Bytes content = read_file(dir + "/enabled");
  Session s({{'S', dir}});
  s.m.push_text("\rS:ENABLED\r");
  s.answer({"", "", "", ""}, kKeyY);
  s.m.push_key(keys::kF10);
  ASSERT_EQ(s.run(), 0);
  ASSERT_FALSE(content.empty());
  EXPECT_EQ(s.copy(), content);
}

// The host's pseudo files claim a size of 0 and may refuse the seek to
// their end: what they hold is what is copied. One that cannot even be read
// from its start does not open: the bell, and the end. (Drives reach them:
// a typed name has 15 characters at most.)
TEST(RecpatchFiles, AFileOfSizeNothingIsCopiedAsItReadsOrDoesNotOpen) {
  const std::vector<std::pair<char, std::string>> drives = {{'P', "/proc/self"}, {'K', "/proc/sys/kernel"}};
  for (const auto& [name, path] : {std::pair{"P:COMM", "/proc/self/comm"},
                                   std::pair{"K:HOSTNAME", "/proc/sys/kernel/hostname"}}) {
    SCOPED_TRACE(name);
    if (access(path, W_OK) != 0) continue;  // the host name is root's to write
    const Bytes content = read_file(path);
    ASSERT_FALSE(content.empty());
    Session s(drives);
    s.m.push_text(std::string("\r") + name + "\r");
    s.answer({"", "", "", ""}, kKeyY);
    s.m.push_key(keys::kF10);
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(s.copy(), content);
    EXPECT_EQ(s.m.bells(), 0);
    EXPECT_EQ(s.status_waits().size(), 1u);
  }
  Session s(drives);
  s.m.push_text("\rP:MEM\r");
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(s.m.bells(), 1);
  EXPECT_FALSE(exists(s.c("XDAT7.TXT")));
  EXPECT_NE(s.m.row_text(11, 24, 18), "Disk Routine Error");
  EXPECT_EQ(s.m.keys_left(), 0u);
}

}  // namespace big_and_changing

}  // namespace
