// Basic files 115 and 116 at start-up: missing, damaged, or merely unusual.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"
#include "tests/applib/9_forms/forms_fixture.h"
#include "tests/test_files.h"

namespace {

using namespace std::string_literals;

// Each test starts a program on a scripted machine, lets it load basic files 115 and 116 from the
// machine's drive C, and then judges the screen, the counts and the keys left over. The files must
// be in place before the run, because loading is the first thing the program does. One ENTER waits
// in the key queue: a fatal stop consumes it, while a successful load leaves it there. Record data
// starts with a 20-byte header, so n usable records take 20 * (n + 1) bytes.
std::string records(int n) { return std::string(20 * (n + 1), '\0'); }

// One start-up on a machine of its own. The counts stay at -1 unless loading returned, so they
// cannot be mistaken for a file with 0 groups.
struct Load {
  pc::ScriptedMachine m;
  int groups = -1;
  int fields = -1;

  void put(uint8_t number, const std::string& bytes) {
    put_file(m.path_on_c("XDAT" + std::to_string(number) + ".TXT"), bytes);
  }
  // Loads; true when the program went on afterwards.
  bool run() {
    // The flag is set after load_basic_files, so it stays false when a fatal stop ends the program
    // inside that call. Exit code 0 is expected either way and does not tell the two apart.
    bool went_on = false;
    m.push_keys({pc::keys::kEnter});
    EXPECT_EQ(run_program(m, [&](App& app) {
      load_basic_files(app);
      went_on = true;
      groups = app.forms.basic_files.group_count;
      fields = app.forms.basic_files.field_total;
    }).exit_code, 0);
    return went_on;
  }
  std::string row(int r) const { return m.row_text(r); }
  std::string row_start(int r, size_t n) const { return m.row_text(r, 0, static_cast<int>(n)); }
};

TEST(BasicFiles, AMissingFileIsNamedAndEndsInTheFatalStop) {
  {
    SCOPED_TRACE("115 missing: 116 is never opened");
    Load l;
    // A directory under the name of 116 makes an attempt to open it fail with a different message.
    // Seeing 115 named on row 0 therefore shows that loading stopped before 116.
    std::filesystem::create_directory(l.m.path_on_c("XDAT116.TXT"));  // opening it would fail
    EXPECT_FALSE(l.run());
    EXPECT_EQ(l.row_start(0, 22), "Basic File Missing 115");
    EXPECT_EQ(l.row_start(2, 24), "Check with Kestrelon Rep");
    EXPECT_EQ(l.row_start(3, 11), "Press ENTER");
    EXPECT_EQ(l.m.keys_left(), 0u);
  }
  {
    SCOPED_TRACE("116 missing");
    Load l;
    // The s suffix keeps the zero byte: as a plain C string the text would end after "<One" and
    // lose its end mark.
    l.put(115, "<One\0\x1A"s);
    EXPECT_FALSE(l.run());
    EXPECT_EQ(l.row_start(0, 23), "Basic File Missing 116 ");
    EXPECT_EQ(l.row_start(2, 24), "Check with Kestrelon Rep");
  }
  {
    SCOPED_TRACE("115 cannot be opened for another reason");
    Load l;
    // The name exists but is no readable file, so this must not be reported as a missing file.
    std::filesystem::create_directory(l.m.path_on_c("XDAT115.TXT"));
    EXPECT_FALSE(l.run());
    EXPECT_EQ(l.m.row_text(11, 24, 18), "Disk Routine Error");
  }
}

TEST(BasicFiles, ADamagedFileIsNamedWithWhatIsWrong) {
  // Ten bytes: the group marker, two texts of three letters with their zeros, and the end mark.
  // The sizes in the cases below are worked out from this length.
  const std::string good_texts = "<One\0Two\0\x1A"s;
  // One group of 256 one-letter texts, one more than a group may have. At 514 bytes it stays far
  // below the 5600-byte limit, so only the field count can be at fault.
  const std::string many_texts = "<" + [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += "a"s + '\0';
    return s;
  }() + "\x1A";
  std::string four_hundred;
  // A marker at i = 0 and i = 200 gives two groups of 200 fields, each within the limit of 255.
  // File 116 at its full 8000 bytes has room for 400 records, one of them the header, which leaves
  // 399 for 400 texts.
  for (int i = 0; i < 400; ++i) four_hundred += (i % 200 == 0 ? "<"s : ""s) + "a" + '\0';
  four_hundred += '\x1A';
  // The first oversized 115 is 5601 bytes, one too many; the second is 65586, which a 16-bit count
  // would see as 50. A record cut short does not count: 40 + 19 bytes hold two whole records, and
  // without the header that is 1 of 2.
  const struct {
    const char* what;
    std::string texts, records;
    const char* line0;
    const char* line1;
  } cases[] = {
      {"115 beyond its area", good_texts + std::string(5600 - good_texts.size() + 1, 'x'), records(2),
       "Basic File Damaged 115", "Longer than 5600 bytes"},
      {"115 beyond 64 KB, short modulo 64 KB", good_texts + std::string(65536 + 50 - good_texts.size(), 'x'),
       records(2), "Basic File Damaged 115", "Longer than 5600 bytes"},
      {"116 beyond its area", good_texts, std::string(8001, '\0'), "Basic File Damaged 116",
       "Longer than 8000 bytes"},
      {"an empty 115", "", records(0), "Basic File Damaged 115", "No end mark (1Ah) after the last text"},
      {"no end mark", "<One\0Two\0"s, records(2), "Basic File Damaged 115", "No end mark (1Ah) after the last text"},
      {"ends inside a text", "<One\0Tw"s, records(2), "Basic File Damaged 115",
       "No end mark (1Ah) after the last text"},
      {"1Ah inside a text is no end", "<One\x1A"s, records(2), "Basic File Damaged 115",
       "No end mark (1Ah) after the last text"},
      {"a text of 256 characters", "<" + std::string(256, 'a') + "\0\x1A"s, records(1), "Basic File Damaged 115",
       "Text over 255 characters at byte 1"},
      {"a group of 256 fields", many_texts, records(256), "Basic File Damaged 115", "Group 1 has over 255 fields"},
      {"fewer records than texts", good_texts, records(1), "Basic File Damaged 116", "Records for 1 of 2 texts in 115"},
      {"a record cut short is none", good_texts, records(1) + std::string(19, '\0'), "Basic File Damaged 116",
       "Records for 1 of 2 texts in 115"},
      {"more texts than any file 116 holds", four_hundred, std::string(8000, '\0'), "Basic File Damaged 116",
       "Records for 399 of 400 texts in 115"},
      {"116 without even its header", good_texts, std::string(7, '\0'), "Basic File Damaged 116",
       "Records for 0 of 2 texts in 115"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load l;
    l.put(115, c.texts);
    l.put(116, c.records);
    EXPECT_FALSE(l.run());
    // The whole 80-column row is compared, so leftovers after the message would fail the test as
    // well.
    EXPECT_EQ(l.row(0), std::string(c.line0) + std::string(80 - std::strlen(c.line0), ' '));
    EXPECT_EQ(l.row(1), std::string(c.line1) + std::string(80 - std::strlen(c.line1), ' '));
    EXPECT_EQ(l.row_start(2, 24), "Check with Kestrelon Rep");
    EXPECT_EQ(l.m.keys_left(), 0u);
  }
}

TEST(BasicFiles, WhatAValidFileMayHoldIsTaken) {
  // Three texts of 201 bytes with their zeros, plus marker and end mark, make 605 bytes.
  const std::string big_group = "<" + std::string(200, 'a') + '\0' + std::string(200, 'b') + '\0' +
                                std::string(200, 'c') + '\0' + "\x1A";
  // Limits are inclusive: 6 + 5594 bytes fill the 5600 of 115, and 400 records of 20 bytes fill
  // the 8000 of 116. Empty groups are not counted, and with no texts 116 may even lack its header.
  const struct {
    const char* what;
    std::string texts, records;
    int groups, fields;
  } cases[] = {
      {"a text of 255 characters", "<" + std::string(255, 'a') + "\0\x1A"s, records(1), 1, 1},
      {"a group of over 512 bytes", big_group, records(3), 1, 3},
      {"bytes after the end mark", "<One\0\x1A\x1A\x1A garbage"s, records(1), 1, 1},
      {"an empty group, and the end after a marker", "<One\0<<Two\0<\x1A"s, records(2), 2, 2},
      {"byte 0 is not examined", "XOne\0\x1A"s, records(1), 1, 1},
      {"records beyond the texts, one cut short", "<One\0\x1A"s, records(5) + "abc", 1, 1},
      {"no texts at all", "<\x1A"s, "", 0, 0},
      {"files exactly as large as their areas", "<One\0\x1A"s + std::string(5600 - 6, 'z'), records(399), 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Load l;
    l.put(115, c.texts);
    l.put(116, c.records);
    EXPECT_TRUE(l.run());
    EXPECT_EQ(l.groups, c.groups);
    EXPECT_EQ(l.fields, c.fields);
    EXPECT_EQ(l.m.keys_left(), 1u);  // no stop, no wait
  }
}

}  // namespace
