// The menus text: basic files as text and back, byte for byte, and the
// text refused where the files would break their limits or headscan could
// not use them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/applib/9_forms/forms_fixture.h"
#include "tests/test_files.h"
#include "tools/menus/menu_text.h"

namespace {

using namespace std::string_literals;

// A file that cannot be opened reads as empty, so a wrong DEMO_DIR shows up as a refused build or
// a failed comparison, not as a read error.
std::string demo(const std::string& name) { return file_text(std::string(DEMO_DIR) + "/" + name); }

// A 20-byte record whose first byte can tell it from its neighbours: a record lost or put in
// another place then breaks the byte comparison.
std::string record(uint8_t first, uint8_t fill = 0) {
  std::string r(20, static_cast<char>(fill));
  r[0] = static_cast<char>(first);
  return r;
}

// Checks both directions on real files. The shown text is built again and only the bytes are
// compared, not the text with menus.txt, since two texts may word the same files differently.
TEST(MenusTool, TheBundledMenusAreBuiltFromTheirTextAndComeBackThroughShow) {
  const auto built = menus::build_menus(demo("menus.txt"));
  ASSERT_TRUE(built.ok()) << built.failure().line << ": " << built.failure().reason;
  EXPECT_EQ(built->texts, demo("XDAT115.TXT"));
  EXPECT_EQ(built->records, demo("XDAT116.TXT"));

  const auto shown = menus::show_menus({demo("XDAT115.TXT"), demo("XDAT116.TXT")});
  ASSERT_TRUE(shown.ok()) << shown.failure().text();
  const auto again = menus::build_menus(*shown);
  ASSERT_TRUE(again.ok()) << again.failure().line << ": " << again.failure().reason;
  EXPECT_EQ(again->texts, demo("XDAT115.TXT"));
  EXPECT_EQ(again->records, demo("XDAT116.TXT"));
  // A round trip would also pass if show and build shared a wrong idea of the text. This pins the
  // wording itself: the group's number, the quoted label and the row,column pairs.
  EXPECT_NE(shown->find("group 3\n  field \"Scan Files of This Directory\" label 5,16 value 5,46 width 1"),
            std::string::npos);
}

// Groups 3 and 4, headscan's home and scan menus, and their records: what
// every text must hold to be built.
const std::string kMenus = "<Home\0<Scan\0"s;
// One record for each of the two texts in kMenus. Records stand in the order of the texts, so a
// case that appends kMenus to its own texts appends these after its own records.
std::string menu_records() { return record(5) + record(6); }

// The raw bytes of the struct as they stand in file 116. This holds only while FieldRecord is 20
// bytes without padding.
std::string field_record(const FieldRecord& r) { return std::string(reinterpret_cast<const char*>(&r), 20); }

TEST(MenusTool, UnusualButValidFilesComeBackByteForByte) {
  // The count says 2, yet slot 4 holds a key as well. The text has to carry the stored slots and
  // not just the counted ones, or the 'q' would come back as zero.
  FieldRecord keys{};
  keys.exit_key_count = 2;
  keys.exit_keys[0] = 0x1B;
  keys.exit_keys[4] = 'q';  // stored beyond the count
  // The highest values that build still takes: 6 exit keys in 6 slots, row 24 of 0-24 and column
  // 79 of 0-79.
  FieldRecord all{};
  all.exit_key_count = 6;
  for (uint8_t& k : all.exit_keys) k = 0xFF;
  all.flags = 0xFF;
  all.label_row = all.value_row = 24;
  all.label_col = all.value_col = 79;
  // Each case has two groups with a field ahead of kMenus, which makes Home group 3 and Scan group
  // 4; otherwise build would refuse the text. Empty groups do not count: in "<<One\0<<Two\0" the
  // groups with a field are still One and Two. The records begin with the header slot, then follow
  // one per text.
  const struct {
    const char* what;
    std::string texts, records;
  } cases[] = {
      {"a lead byte other than <, and a header", "XOne\0<Two\0"s + kMenus + "\x1A",
       record(7, 0xEE) + record(1) + record(2) + menu_records()},
      {"empty groups, first, inside and last", "<<One\0<<Two\0"s + kMenus + "<\x1A",
       std::string(20, '\0') + record(1) + record(2) + menu_records()},
      {"labels with quotes, escapes, harmless controls and high bytes",
       "<\"a\\b\"\0\t\x01\x7F\xB0\xFF\0<Two\0"s + kMenus + "\x1A",
       record(0) + field_record(keys) + field_record(all) + record(2) + menu_records()},
      {"an empty label", "<\0<Two\0"s + kMenus + "\x1A", record(0) + record(3) + record(2) + menu_records()},
      {"bytes behind the end mark", "<One\0<Two\0"s + kMenus + "\x1A\x1A\x1A\0<z",
       record(0) + record(1) + record(2) + menu_records()},
      {"spare records and a record tail", "<One\0<Two\0"s + kMenus + "\x1A",
       record(0) + record(1) + record(2) + menu_records() + record(2) + record(3) + "abc"},
      {"a label of 255 characters", "<" + std::string(255, 'w') + "\0<Two\0"s + kMenus + "\x1A",
       record(0) + record(1) + record(2) + menu_records()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto shown = menus::show_menus({c.texts, c.records});
    // The value behind a failed result must not be read, so the test ends here instead of going on
    // to *shown.
    ASSERT_TRUE(shown.ok()) << shown.failure().text();
    const auto built = menus::build_menus(*shown);
    // The line in a refusal refers to the text that show made, which stands nowhere in this
    // source, so the message prints it too.
    ASSERT_TRUE(built.ok()) << built.failure().line << ": " << built.failure().reason << "\n" << *shown;
    EXPECT_EQ(built->texts, c.texts);
    EXPECT_EQ(built->records, c.records);
  }
}

// Files that load but that headscan could not show sanely are described
// all the same; their text is refused at the field that is wrong.
TEST(MenusTool, ShowDescribesFilesThatBuildRefuses) {
  // 200 fits a byte, so it gets through as a number and is refused only by the limit of 6 exit
  // keys.
  FieldRecord many{};
  many.exit_key_count = 200;
  const struct {
    const char* what;
    std::string texts, records;
    int line;
  } cases[] = {
      {"no texts at all", "<\x1A"s, "\x01\x02"s, 0},
      {"an exit-key count of 200", "<One\0<Two\0"s + kMenus + "\x1A",
       record(0) + field_record(many) + record(2) + menu_records(), 4},
      {"a label that rings the bell", "<One\0<T\x07wo\0"s + kMenus + "\x1A",
       record(0) + record(1) + record(2) + menu_records(), 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto shown = menus::show_menus({c.texts, c.records});
    ASSERT_TRUE(shown.ok()) << shown.failure().text();
    const auto built = menus::build_menus(*shown);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.failure().line, c.line) << built.failure().reason << "\n" << *shown;
  }
}

TEST(MenusTool, ShowRefusesFilesTheProgramWouldRefuse) {
  // In the second case two texts share a group but only one record follows the header slot, hence
  // 1 of 2. In the third, 6 bytes and 5600 spaces make 5606: bytes behind the end mark count
  // towards the limit as well.
  const struct {
    std::string texts, records;
    const char* error;
  } cases[] = {
      {"<One\0"s, record(0) + record(1), "XDAT115.TXT: No end mark (1Ah) after the last text"},
      {"<One\0Two\0\x1A"s, record(0) + record(1), "XDAT116.TXT: Records for 1 of 2 texts in 115"},
      {"<One\0\x1A"s + std::string(5600, ' '), record(0) + record(1), "XDAT115.TXT: longer than 5600 bytes"},
      {"<One\0\x1A"s, std::string(8001, '\0'), "XDAT116.TXT: longer than 8000 bytes"},
  };
  for (const auto& c : cases) {
    const auto shown = menus::show_menus({c.texts, c.records});
    ASSERT_FALSE(shown.ok());
    EXPECT_EQ(shown.failure().text(), c.error);
  }
}

TEST(MenusTool, BuildRefusesATextThatBreaksALimitWithItsLine) {
  std::string full_group = "group 1\n";
  for (int i = 0; i < 256; ++i) full_group += "field \"f\"\n";
  std::string too_many_records;
  for (int i = 0; i < 400; ++i) too_many_records += (i % 200 == 0 ? "group\n"s : ""s) + "field \"f\"\n";
  std::string spare;
  for (int i = 0; i < 20; ++i) spare += " 00";
  std::string long_texts = "group\n";
  for (int i = 0; i < 30; ++i) long_texts += "field \"" + std::string(200, 'x') + "\"\n";
  const struct {
    const char* what;
    std::string text;
    int line;
    const char* error;
  } cases[] = {
      {"a label over 255", "group 1\nfield \"" + std::string(256, 'a') + "\"\n", 2,
       "the label has 256 characters, at most 255"},
      {"a label with a NUL", "group\n# c\nfield \"a\\x00b\"\n", 3, "a label cannot hold a NUL (\\x00)"},
      {"a label that would end its group", "group\nfield \"<a\"\n", 2,
       "a label cannot begin with < or \\x1A: either would end the group"},
      {"a group of 256 fields", full_group, 257, "a group has at most 255 fields"},
      {"more records than file 116 holds", too_many_records, 402, "XDAT116.TXT would be longer than 8000 bytes"},
      {"more text than file 115 holds", long_texts, 29, "XDAT115.TXT would be longer than 5600 bytes"},
      {"a byte beyond 255", "group\nfield \"a\" width 256\n", 2, "width must be a number 0-255, not \"256\""},
      {"a position without its column", "group\nfield \"a\" label 5\n", 2, "label wants row,column, not \"5\""},
      {"an unknown word", "group\nfield \"a\" colour 3\n", 2, "unknown word \"colour\""},
      {"seven exit keys", "group\nfield \"a\" exit 6 1B 1B 1B 1B 1B 1B 1B\n", 2, "a field stores at most 6 exit keys"},
      {"a wrong group number", "group 1\nfield \"a\"\ngroup empty\ngroup 3\n", 4,
       "this is group 2 of the files, not 3"},
      {"a field before any group", "\nfield \"a\"\n", 2, "a field before the first group"},
      {"a field after the spare records", "group\nfield \"a\"\nspare-record" + spare + "\nfield \"b\"\n", 4,
       "a field after the spare records"},
      {"a byte that is no hex", "header 0G\n", 1, "\"0G\" is not a byte in hex (two digits)"},
      {"an unclosed label", "group\nfield \"abc\n", 2, "the label has no closing \""},
      // What headscan would not show sanely.
      {"an exit-key count over 6", "group\nfield \"a\" exit 9 1B\n", 2, "the exit-key count is at most 6, not 9"},
      {"a label below the screen", "group\nfield \"a\" label 25,0\n", 2, "label row must be 0-24, not 25"},
      {"a value right of the screen", "group\nfield \"a\" value 3,80\n", 2,
       "value column must be 0-79, not 80"},
      // What headscan could not use at all: its two menus missing.
      {"an empty text", "", 0, "no group 3: headscan's home menu is group 3 of the files"},
      {"no group 3", "group 1\nfield \"a\"\ngroup empty\ngroup 2\nfield \"b\"\ngroup empty\n", 0,
       "no group 3: headscan's home menu is group 3 of the files"},
      {"no group 4", "group 1\nfield \"a\"\ngroup 2\nfield \"b\"\ngroup 3\nfield \"c\"\ngroup empty\n", 0,
       "no group 4: headscan's scan menu is group 4 of the files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto built = menus::build_menus(c.text);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.failure().line, c.line);
    EXPECT_EQ(built.failure().reason, c.error);
  }
}

// Bytes that the screen acts on instead of drawing them, as a label's
// \xHH or raw in the text: headscan would ring the bell or draw the rest
// of the label elsewhere. Other control bytes are characters of the PC's
// screen (\x10 is a pointer, \x1A an arrow) and stay.
TEST(MenusTool, BuildRefusesLabelsWithBytesTheScreenActsOn) {
  for (const char c : {'\x07', '\x08', '\x0A', '\x0D', '\x1B'}) {
    // Room for the backslash, the x, two digits and the closing NUL.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
    const std::string why = "the label holds "s + escape + ", a control byte the screen acts on";
    // The same byte written as an escape and raw. The b behind it is a hex digit too, so this also
    // checks that an escape takes two digits and no more.
    for (const std::string& label : {"a"s + escape + "b", "a"s + c + "b"}) {
      SCOPED_TRACE(label);
      const auto built = menus::build_menus("group\n# one\nfield \"" + label + "\"\n");
      EXPECT_FALSE(built.ok());
      // A raw line feed ends the line, and the label with it.
      EXPECT_EQ(built.failure().line, 3);
      // label[1] tells the two spellings apart: it is the byte itself in the raw one and a
      // backslash in the escaped one.
      EXPECT_EQ(built.failure().reason, c == '\x0A' && label[1] == c ? "the label has no closing \"" : why);
    }
  }
  // Four groups, so that the text is not refused for a missing menu. \x1A is refused only as the
  // first byte of a label; here it stands further in.
  const auto kept = menus::build_menus(
      "group\nfield \"\\x10 One \\x1A\x11\"\ngroup\nfield \"b\"\ngroup\nfield \"c\"\ngroup\nfield \"d\"\n");
  ASSERT_TRUE(kept.ok()) << kept.failure().line << ": " << kept.failure().reason;
  EXPECT_EQ(kept->texts.substr(0, 10), "<\x10 One \x1A\x11\0"s);
}

}  // namespace
