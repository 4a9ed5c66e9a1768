// The key file of --keys and --record: what a text gives, where a mistake
// is named, how keys are written back, and the recorder's file at every
// moment of a session.
#include "platform/terminal/key_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/scan_codes.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_recorder.h"
#include "tests/test_files.h"

namespace {

using pc::key_for_char;

using KeysRead = pc::Result<std::vector<pc::FileKey>, pc::KeyFileError>;

// The keys read; none after a mistake.
std::vector<uint16_t> keys_of(const KeysRead& read) {
  // A failed read gives the same empty list as no keys would, so callers that care check the
  // result itself as well.
  std::vector<uint16_t> keys;
  if (read) {
    for (const pc::FileKey& k : *read) keys.push_back(k.key);
  }
  return keys;
}

// Works byte by byte, so the text must be ASCII: an é would arrive as two UTF-8 bytes and give two
// keys. That is why the case beyond ASCII lists its codes by hand.
std::vector<uint16_t> typed(const std::string& text) {
  std::vector<uint16_t> keys;
  for (const unsigned char c : text) keys.push_back(key_for_char(c));
  return keys;
}

struct Parsed {
  const char* name;
  std::string text;
  std::vector<uint16_t> keys;
};

TEST(KeyFile, GivesTheKeystrokesAPcKeyboardGives) {
  // A keystroke holds the scan code in its high byte and the character in its low byte: Enter is
  // 0x1C0D, scan code 0x1C with character 0x0D. Keys without a character have a low byte of 0,
  // such as F1 at 0x3B00. A bare byte gets the scan code of a key that types it, so 0x41 reads as
  // 0x1E41, while 0xFF keeps a high byte of 0.
  const Parsed kCases[] = {
      {"the keys the screens name", "Enter Esc Tab Backspace", {0x1C0D, 0x011B, 0x0F09, 0x0E08}},
      {"names in any case, and their other names", "ENTER esc RET Return Escape", {0x1C0D, 0x011B, 0x1C0D, 0x1C0D, 0x011B}},
      {"cursor and editing keys", "Up Down Left Right Home End PgUp PgDn Ins Del",
       {0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
      {"function keys in their four rows", "F1 F10 F12 Shift-F1 Ctrl-F10 Alt-F4 shift-f12",
       {0x3B00, 0x4400, 0x8600, 0x5400, 0x6700, 0x6B00, 0x8800}},
      {"modified cursor keys", "Shift-Tab Ctrl-Left Alt-Up Ctrl-Enter Alt-Backspace",
       {0x0F00, 0x7300, 0x9800, 0x1C0A, 0x0E00}},
      {"Ctrl with characters", "Ctrl-A ctrl-z Ctrl-\\ Ctrl-] Ctrl-2 Ctrl-@ Ctrl-6 Ctrl--",
       {0x1E01, 0x2C1A, 0x2B1C, 0x1B1D, 0x0300, 0x0300, 0x071E, 0x0C1F}},
      {"Alt with characters; the digit row's own codes", "Alt-A alt-x Alt-9 Alt-0 Alt-- Alt-= Alt-! Alt-; Alt-\"",
       {0x1E00, 0x2D00, 0x8000, 0x8100, 0x8200, 0x8300, 0x7800, 0x2700, 0x2800}},
      {"the numeric keypad", "Keypad-5 Keypad-- Keypad-* Keypad-Enter", {0x4C35, 0x4A2D, 0x372A, 0x1C0D}},
      {"typed text", "\"XDAT4.TXT\"", typed("XDAT4.TXT")},
      {"escapes in typed text", R"("a\"b\\c")", typed("a\"b\\c")},
      {"the PC's characters beyond ASCII", "\"é£░\"", {0x0082, 0x009C, 0x00B0}},
      {"bytes", "0x1B 0x0d 0XFF 0x00 0x41", {0x011B, 0x1C0D, 0x00FF, 0x0300, 0x1E41}},
      {"comments, and a typed #", "# the scan\nEnter # ENTER\n  \"#\"  # a hash\n", {0x1C0D, key_for_char('#')}},
      {"line ends of any kind, blanks of any kind", "Enter\r\nEsc\t\fTab\n", {0x1C0D, 0x011B, 0x0F09}},
      {"an empty text types nothing", "\"\" Enter", {0x1C0D}},
  };
  for (const Parsed& c : kCases) {
    const KeysRead read = pc::parse_key_file(c.text);
    // The streamed message is evaluated only if the check fails, so failure() is not called on a
    // good result.
    EXPECT_TRUE(read) << c.name << ": " << read.failure().reason;
    EXPECT_EQ(keys_of(read), c.keys) << c.name;
  }
}

TEST(KeyFile, KeepsWhereEachKeyStoodCountingCharacters) {
  const KeysRead read = pc::parse_key_file("Enter\n  \"aé\" F1\n");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 4u);
  const int kLines[] = {1, 2, 2, 2};
  const int kColumns[] = {1, 4, 5, 8};
  for (size_t i = 0; i < read->size(); ++i) {
    EXPECT_EQ((*read)[i].place.line, kLines[i]) << i;
    EXPECT_EQ((*read)[i].place.column, kColumns[i]) << i;
  }
}

// Line and column both start at 1.
struct Mistake {
  std::string text;
  int line;
  int column;
  const char* reason;  // a part of it
};

TEST(KeyFile, NamesTheFirstMistakeByLineAndColumn) {
  const Mistake kCases[] = {
      {"Enter Foo Bar", 1, 7, "unknown key name 'Foo'"},
      {"Enter\nY", 2, 1, "'Y' is no key name; a character is typed in double quotes: \"Y\""},
      {"Shift-A", 1, 1, "typed in double quotes"},
      {"Shift-Esc", 1, 1, "a PC keyboard has no key Shift-Esc"},
      {"Ctrl-1", 1, 1, "a PC keyboard has no key Ctrl-1"},
      {"Alt-Keypad-5", 1, 1, "no key Alt-Keypad-5"},
      {"Enter\n  \"abc\nEsc", 2, 3, "the quoted text is not closed on its line"},
      {"\"abc\\", 1, 1, "not closed"},
      {"\"a\tb\"", 1, 3, "a control character in a quoted text"},
      {"\"a\\nb\"", 1, 3, "unknown escape \\n in a quoted text"},
      {"\"ab€\"", 1, 4, "'€' is not a character of the PC"},
      {"\"\xff\"", 1, 2, "not UTF-8: \\xFF"},
      {"\"\xc3\" Enter", 1, 2, "not UTF-8"},
      {"\"ab\"Enter", 1, 5, "a blank or the line's end must follow a quoted text"},
      {"Enter 0x100", 1, 7, "the byte 0x100 is over 0xFF"},
      {"0x1FFFFFFFFFFFFFFFFFFFFF", 1, 1, "over 0xFF"},
      {"0x", 1, 1, "'0x' is no byte"},
      {"0x1G", 1, 1, "'0x1G' is no byte"},
      {"", 1, 1, "no keys in the file"},
      {"# nothing but a comment\n\n", 3, 1, "no keys in the file"},
      // Outside text in a reason cannot reach the terminal as controls.
      {"F\x1b[2Joo", 1, 1, "unknown key name 'F\\x1B[2Joo'"},
  };
  for (const Mistake& c : kCases) {
    const KeysRead read = pc::parse_key_file(c.text);
    // Must stop here if the read succeeds, because the checks below ask for the failure. It leaves
    // the whole test, so later cases do not run.
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.failure().place.line, c.line) << c.text;
    EXPECT_EQ(read.failure().place.column, c.column) << c.text;
    EXPECT_NE(read.failure().reason.find(c.reason), std::string::npos) << c.text << ": " << read.failure().reason;
  }
}

TEST(KeyFile, WritesTypedRunsQuotedAndOtherKeysByName) {
  const std::vector<uint16_t> keys = {key_for_char('3'), pc::keys::kEnter, key_for_char('Y'), pc::keys::kF5,
                                      key_for_char('"'), key_for_char('\\'), 0x0082, 0x00FF, 0x2308, 0x4C35};
  // Neighbouring typed characters share one pair of quotes, so the quote, the backslash and é
  // become one text with two escapes. 0x4C35 also has the character 5 in its low byte, but its
  // scan code is the keypad's; written as "5" it would read back as another key.
  EXPECT_EQ(pc::key_file_line(keys), R"("3" Enter "Y" F5 "\"\\é" 0xFF Ctrl-H Keypad-5)");
  EXPECT_EQ(keys_of(pc::parse_key_file(pc::key_file_line(keys))), keys);
  // The round trip holds only for lists with keys: no keys give an empty text, which the parser
  // refuses.
  EXPECT_EQ(pc::key_file_line({}), "");
}

// Every input a terminal may send for one key, as the terminal machine's
// decoder reads it.
std::vector<std::string> terminal_inputs() {
  std::vector<std::string> inputs;
  // The count of 1 makes a one-byte string even for byte 0. Byte 0x1B alone is the Esc key.
  for (int b = 0; b < 0x80; ++b) inputs.emplace_back(1, static_cast<char>(b));
  for (int b = 0x08; b < 0x7F; ++b) inputs.push_back(std::string("\x1b") + static_cast<char>(b));
  // The modifier numbers follow xterm: 2 is Shift, 3 Alt, 5 Ctrl and 7 Ctrl with Alt. The empty
  // one gives the plain key.
  for (const char* modifier : {"", ";2", ";3", ";5", ";7"}) {
    for (int n = 1; n <= 24; ++n) inputs.push_back("\x1b[" + std::to_string(n) + modifier + "~");
    for (const char final_byte : std::string("ABCDFHPQRSZ")) {
      inputs.push_back(std::string("\x1b[1") + modifier + final_byte);
    }
  }
  // SS3 sequences: cursor and function keys, then the keypad in application mode, where M is its
  // Enter and q its 1.
  for (const char final_byte : std::string("ABCDFHPQRSMjkmnopqrstuvwxy")) {
    inputs.push_back(std::string("\x1bO") + final_byte);
  }
  for (int c = 0x80; c < 0x100; ++c) {
    std::string utf8;
    pc::append_utf8(utf8, pc::kCp437ToUnicode[c]);
    inputs.push_back(utf8);
  }
  return inputs;
}

TEST(KeyFile, SpellsEveryKeyTheTerminalGivesSoThatItReadsBack) {
  int keys_seen = 0;
  for (const std::string& input : terminal_inputs()) {
    size_t pos = 0;
    // A new decoder for each input keeps bytes left pending by one from leaking into the next.
    // Only the first key is taken, so Esc followed by byte 0x01 counts here as Esc.
    pc::KeyDecoder decoder(0);
    // The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would equal the -1 that
    // means nothing more comes.
    const pc::ByteReader read = [&](int) { return pos < input.size() ? static_cast<uint8_t>(input[pos++]) : -1; };
    const uint16_t key = decoder.next(read);
    if (key == 0) continue;
    ++keys_seen;
    const std::optional<std::string> spelling = pc::key_spelling(key);
    ASSERT_TRUE(spelling) << "no spelling for key " << std::hex << key;
    EXPECT_EQ(keys_of(pc::parse_key_file(*spelling)), std::vector<uint16_t>{key}) << *spelling;
  }
  // Keeps the test from passing on skipped inputs alone. The list has 128 + 119 + 175 + 26 + 128 =
  // 576 entries, and those that decode to 0 are not counted.
  EXPECT_GT(keys_seen, 400);
}

// The file must still be at least as long as the earlier text, or substr throws.
std::string recorded_part(const std::string& file, const std::string& before) {
  return file.substr(before.size());
}

TEST(KeyRecorder, KeepsAKeyFileAtEveryKeyOneKeyWaitALine) {
  TempDir dir;
  const std::string path = dir / "session.keys";
  const std::string before = "Enter Esc";  // an earlier session, its last line not ended
  put_file(path, before);
  pc::Result<std::unique_ptr<pc::KeyRecorder>> opened = pc::KeyRecorder::open(path, "recpatch session of today");
  ASSERT_TRUE(opened) << opened.failure().why;

  struct Step {
    uint16_t key;
    // True if the program waited for this key, which starts a new line in the file; false keeps it
    // on the line of the key before.
    bool waited;
  };
  const Step kSession[] = {{key_for_char('3'), true}, {pc::keys::kEnter, false}, {pc::keys::kEnter, true},
                           {key_for_char('Y'), true}, {key_for_char('e'), false}, {pc::keys::kF5, false},
                           {pc::keys::kF10, true}};
  std::vector<uint16_t> so_far;
  for (const Step& s : kSession) {
    (*opened)->key(s.key, s.waited);
    so_far.push_back(s.key);
    // A session cut off here leaves a file that reads as the keys so far.
    const KeysRead read = pc::parse_key_file(recorded_part(file_text(path), before));
    ASSERT_TRUE(read) << read.failure().reason << " in " << file_text(path);
    EXPECT_EQ(keys_of(read), so_far);
  }
  EXPECT_TRUE((*opened)->recorded());
  // The unended earlier line gets its line feed before the title; otherwise the comment would
  // share a line with the old keys.
  EXPECT_EQ(file_text(path), before + "\n# recpatch session of today\n\"3\" Enter\nEnter\n\"Ye\" F5\nF10\n");
}

TEST(KeyRecorder, RecordsOnlyIntoAPlainFile) {
  TempDir dir;
  EXPECT_EQ(pc::KeyRecorder::open(dir.path(), "x").failure().why, "Is a directory");
  const std::string fifo = dir / "fifo";
  // Nothing reads from this fifo, so a plain blocking open for writing alone would hang. The
  // recorder has to come back with a reason instead.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(pc::KeyRecorder::open(fifo, "x").failure().why, "not a plain file");
  EXPECT_NE(pc::KeyRecorder::open(dir / "missing/x.keys", "x").failure().why, "");
}

}  // namespace
