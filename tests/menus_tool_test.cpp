// The menus tool: basic files as text and back, byte for byte, and the
// text refused where the files would break their limits.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/forms_fixture.h"
#include "tests/test_files.h"
#include "tools/menus/menu_text.h"

namespace {

using namespace std::string_literals;

// Checks the conversion between the menu text and the pair of files XDAT115.TXT (labels) and
// XDAT116.TXT (20-byte records) in both directions. Most tests call build_menus and show_menus in
// memory: valid files go through show and then build and must return unchanged, while bad input
// must give an exact error and, for build, a line number. The last test runs the tool through the
// shell to check exit codes, messages and the files it writes, taking the bundled demo files as
// its reference.
std::string demo(const std::string& name) { return file_text(std::string(DEMO_DIR) + "/" + name); }

// Makes one 20-byte block of file 116: the first byte is given and the others hold fill. The first
// block of that file is its header, so record(0) + record(1) is a header and one field's record.
std::string record(uint8_t first, uint8_t fill = 0) {
  std::string r(20, static_cast<char>(fill));
  r[0] = static_cast<char>(first);
  return r;
}

TEST(MenusTool, TheBundledMenusAreBuiltFromTheirTextAndComeBackThroughShow) {
  const menus::BuildResult built = menus::build_menus(demo("menus.txt"));
  ASSERT_TRUE(built.ok) << built.line << ": " << built.error;
  EXPECT_EQ(built.files.texts, demo("XDAT115.TXT"));
  EXPECT_EQ(built.files.records, demo("XDAT116.TXT"));

  const menus::ShowResult shown = menus::show_menus({demo("XDAT115.TXT"), demo("XDAT116.TXT")});
  ASSERT_TRUE(shown.ok) << shown.error;
  // The shown text is not compared with menus.txt, which may be worded differently; what counts is
  // that it builds the same two files.
  const menus::BuildResult again = menus::build_menus(shown.text);
  ASSERT_TRUE(again.ok) << again.line << ": " << again.error;
  EXPECT_EQ(again.files.texts, demo("XDAT115.TXT"));
  EXPECT_EQ(again.files.records, demo("XDAT116.TXT"));
  EXPECT_NE(shown.text.find("group 3\n  field \"Scan Files of This Directory\" label 5,16 value 5,46 width 1"),
            std::string::npos);
}

TEST(MenusTool, UnusualButValidFilesComeBackByteForByte) {
  FieldRecord keys{};
  keys.exit_key_count = 2;
  keys.exit_keys[0] = 0x1B;
  keys.exit_keys[4] = 'q';  // stored beyond the count
  FieldRecord many{};
  // A count far above the six keys a record can store must survive the round trip too.
  many.exit_key_count = 200;
  many.flags = 0xFF;
  // A header of zeros, then the raw 20 bytes of each struct, as they would lie in the file.
  const std::string two_records =
      std::string(20, '\0') + std::string(reinterpret_cast<const char*>(&keys), 20) +
      std::string(reinterpret_cast<const char*>(&many), 20);
  // The s suffix keeps the NULs inside the literals; a plain literal would end at the first one.
  // In the texts < opens a group, a NUL ends a label and 1Ah ends the file's content, so
  // "<<One\0<<Two\0<\x1A" holds five groups, three of them empty.
  const struct {
    const char* what;
    std::string texts, records;
  } cases[] = {
      {"a lead byte other than <, and a header", "XOne\0\x1A"s, record(7, 0xEE) + record(1)},
      {"empty groups, first, inside and last", "<<One\0<<Two\0<\x1A"s, std::string(20, '\0') + record(1) + record(2)},
      {"labels with quotes, escapes, controls and high bytes", "<\"a\\b\"\0\t\x7F\xB0\xFF\0\x1A"s, two_records},
      {"an empty label", "<\0\x1A"s, record(0) + record(3)},
      {"bytes behind the end mark", "<One\0\x1A\x1A\x1A\0<z"s, record(0) + record(1)},
      {"spare records and a record tail", "<One\0\x1A"s, record(0) + record(1) + record(2) + record(3) + "abc"},
      {"no texts at all, a short header", "<\x1A"s, "\x01\x02"s},
      {"no texts at all, no header", "<\x1A"s, ""},
      {"a label of 255 characters", "<" + std::string(255, 'w') + "\0\x1A"s, record(0) + record(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const menus::ShowResult shown = menus::show_menus({c.texts, c.records});
    ASSERT_TRUE(shown.ok) << shown.error;
    const menus::BuildResult built = menus::build_menus(shown.text);
    ASSERT_TRUE(built.ok) << built.line << ": " << built.error << "\n" << shown.text;
    EXPECT_EQ(built.files.texts, c.texts);
    EXPECT_EQ(built.files.records, c.records);
  }
}

TEST(MenusTool, ShowRefusesFilesTheProgramWouldRefuse) {
  // The overlong file 115 is valid up to its end mark and only padded behind it, so the limit
  // applies to the whole file: 6 + 5600 bytes.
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
    const menus::ShowResult shown = menus::show_menus({c.texts, c.records});
    EXPECT_FALSE(shown.ok);
    EXPECT_EQ(shown.error, c.error);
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
      {"seven exit keys", "group\nfield \"a\" exit 7 1B 1B 1B 1B 1B 1B 1B\n", 2, "a field stores at most 6 exit keys"},
      {"a wrong group number", "group 1\nfield \"a\"\ngroup empty\ngroup 3\n", 4,
       "this is group 2 of the files, not 3"},
      {"a field before any group", "\nfield \"a\"\n", 2, "a field before the first group"},
      {"a field after the spare records", "group\nfield \"a\"\nspare-record" + spare + "\nfield \"b\"\n", 4,
       "a field after the spare records"},
      {"a byte that is no hex", "header 0G\n", 1, "\"0G\" is not a byte in hex (two digits)"},
      {"an unclosed label", "group\nfield \"abc\n", 2, "the label has no closing \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const menus::BuildResult built = menus::build_menus(c.text);
    EXPECT_FALSE(built.ok);
    EXPECT_EQ(built.line, c.line);
    EXPECT_EQ(built.error, c.error);
    // A refused text must not hand back the part built before the error.
    EXPECT_TRUE(built.files.texts.empty() && built.files.records.empty());
  }
}

// Runs the tool with dir as its current directory and returns its exit code, or -1 if it did not
// exit normally. The arguments reach the shell unquoted, so a test can pass a redirection in them.
// Each run overwrites out.txt and err.txt in dir, so they must be read before the next run there.
int run_tool(const std::string& dir, const std::string& args) {
  const std::string command = "cd '" + dir + "' && '" MENUS_TOOL "' " + args + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MenusTool, TheCommandLine) {
  TempDir dir;
  EXPECT_EQ(run_tool(dir.path(), "--help"), 0);
  // rfind with position 0 can match only at the start, so this tests the beginning of the output
  // and leaves the rest free.
  EXPECT_EQ(file_text(dir / "out.txt").rfind("usage: menus show [DIR]\n", 0), 0u);
  EXPECT_EQ(run_tool(dir.path(), "--version"), 0);
  EXPECT_EQ(file_text(dir / "out.txt").rfind("menus ", 0), 0u);
  // Wrong usage ends with 2, while input that is refused or cannot be read ends with 1. The word
  // --helpme makes sure that --help is matched whole.
  for (const char* wrong : {"", "list", "show -q", "build a b", "--helpme"}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(run_tool(dir.path(), wrong), 2);
    EXPECT_NE(file_text(dir / "err.txt").find("usage: menus show [DIR]"), std::string::npos);
  }

  // A refused text writes nothing; a good one writes both files, and show
  // finds them under any case.
  put_file(dir / "bad.txt", "group\nfield \"<\"\n");
  EXPECT_EQ(run_tool(dir.path(), "build bad.txt"), 1);
  EXPECT_EQ(file_text(dir / "err.txt"),
            "menus: bad.txt:2: a label cannot begin with < or \\x1A: either would end the group\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "XDAT115.TXT"));
  EXPECT_FALSE(std::filesystem::exists(dir / "XDAT116.TXT"));
  // Without a file name, build reads standard input and writes both files into the current
  // directory.
  EXPECT_EQ(run_tool(dir.path(), "build < '" DEMO_DIR "/menus.txt'"), 0);
  std::filesystem::rename(dir / "XDAT115.TXT", dir / "xdat115.txt");
  std::filesystem::create_directory(dir / "sub");
  // One file now has a lower-case name and the other an upper-case one, and both must be found in
  // the parent directory.
  EXPECT_EQ(run_tool(dir / "sub", "show .."), 0);
  EXPECT_EQ(file_text(dir / "sub/out.txt"),
            menus::show_menus({demo("XDAT115.TXT"), demo("XDAT116.TXT")}).text);
  // The directory sub holds only the tool's own output files, so there are no menus to show.
  EXPECT_EQ(run_tool(dir / "sub", "show ."), 1);
  EXPECT_EQ(file_text(dir / "sub/err.txt"), "menus: cannot read ./XDAT115.TXT: no such file\n");
}

}  // namespace
