// The line editor (read_line: typing, the shown value, choice mode, the
// field's edges) and typed numbers (parse_decimal).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "applib/app.h"
#include "platform/scripted.h"

namespace {

using pc::keys::kBackspace;
using pc::keys::kDown;
using pc::keys::kEnter;
using pc::keys::kEsc;
using pc::keys::kUp;

// The machine, the App on it and the buffer reference are built in this order, each from the one
// before. Because line points into the App, a test can look at the raw bytes read_line left there
// as well as at the LineResult it returned.
struct LineEditor : ::testing::Test {
  pc::ScriptedMachine m;
  App app{m};
  LineBuffer& line = app.keyboard.line_buffer;

  // The cursor is put on the very cell that is passed as the field's start, so typing begins at
  // the field's first column.
  LineResult read_at(uint8_t width, uint8_t row, uint8_t col) {
    set_position(app, screen_pos(row, col));
    return read_line(app, width, screen_pos(row, col));
  }
  // Takes n raw bytes, NULs included, so a test can check that the closing NUL is stored and
  // counted.
  std::string text(int n) const { return std::string(reinterpret_cast<const char*>(line.text), static_cast<size_t>(n)); }
};

// The width counts the closing NUL, so a width of 1 leaves no room for a character. The field is
// full from the start: the four keys before Enter are read and dropped, and Enter stores the NUL
// alone, giving length 1.
TEST_F(LineEditor, WidthOneTakesNothingAndOnlyEnterEndsIt) {
  m.push_keys({pc::key_for_char('a'), kEsc, kUp, pc::keys::kF10, kEnter});
  const LineResult r = read_at(1, 3, 10);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.key, kEnter);
  EXPECT_EQ(line.capacity, 1);
  EXPECT_EQ(line.length, 1);
  EXPECT_EQ(line.text[0], 0);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(m.keys_left(), 0u);
  EXPECT_EQ(m.char_at(3, 10), ' ');
}

// Width 5 holds four characters and the NUL. The 5 finds the field full and is dropped, as are
// Esc, Up and Tab, which would end the input in a field with room. Backspace takes the 4 away, so
// Enter leaves 123 and a NUL: length 4, cursor at column 20 + 3 = 23.
TEST_F(LineEditor, FullFieldIgnoresAllButEnterAndBackspace) {
  m.push_text("12345");
  m.push_keys({kEsc, kUp, pc::keys::kTab, kBackspace, kEnter});
  const LineResult r = read_at(5, 6, 20);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(line.length, 4);
  EXPECT_EQ(text(4), std::string("123\0", 4));
  EXPECT_EQ(r.text, "123");
  EXPECT_EQ(m.row_text(6, 20, 5), "123  ");
  EXPECT_EQ(m.cursor_col(), 23);
  EXPECT_EQ(m.keys_left(), 0u);
}

// Column 75 leaves five cells, 75 to 79. The e in the last one accepts the input without Enter,
// although width 10 would allow more. The NUL is still added, so the length is 6, and f and g wait
// for the next reader.
TEST_F(LineEditor, RightEdgeOfTheScreenAcceptsTheInput) {
  m.push_text("abcdefg");
  const LineResult r = read_at(10, 12, 75);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(line.length, 6);
  EXPECT_EQ(text(6), std::string("abcde\0", 6));
  EXPECT_EQ(r.text, "abcde");
  EXPECT_EQ(m.row_text(12, 75), "abcde");
  EXPECT_EQ(m.keys_left(), 2u);
}

TEST_F(LineEditor, ShownValueStaysUntilTheFirstTypedCharacterBlanksTheField) {
  // A highlighted old value, and a marker just past the field's width - 1 cells.
  m.set_cursor(5, 30);
  m.write_char_attr('9', kAttrHighlight, 4);
  m.set_cursor(5, 34);
  m.write_char_attr('#', kAttrHighlight, 1);

  // Backspace with nothing typed must not count as the first character: the old value stays on the
  // screen and Enter accepts an empty text, whose length of 1 is just the NUL.
  m.push_keys({kBackspace, kEnter});
  LineResult r = read_at(5, 5, 30);
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(line.length, 1);
  EXPECT_EQ(m.row_text(5, 30, 5), "9999#");
  EXPECT_EQ(m.cursor_col(), 30);

  // The first real character blanks width - 1 = 4 cells, columns 30 to 33, in the normal attribute
  // and then stands in the first. Column 34 lies outside the field, so the marker keeps its
  // character and its highlight.
  m.push_text("Q");
  m.push_key(kEnter);
  r = read_at(5, 5, 30);
  EXPECT_EQ(line.length, 2);
  EXPECT_EQ(text(2), std::string("Q\0", 2));
  EXPECT_EQ(m.row_text(5, 30, 5), "Q   #");
  for (int c = 30; c < 34; ++c) EXPECT_EQ(m.attr_at(5, c), kAttrNormal) << c;
  EXPECT_EQ(m.attr_at(5, 34), kAttrHighlight);
}

TEST_F(LineEditor, BackspaceBlanksTheCellAndTypingGoesOnThere) {
  m.push_text("ab");
  // Two of the four Backspaces have nothing to remove. They must not move left of the field's
  // start, or xyz would not begin at column 0.
  m.push_keys({kBackspace, kBackspace, kBackspace, kBackspace});
  m.push_text("xyz");
  m.push_key(kEnter);
  read_at(8, 2, 0);
  EXPECT_EQ(line.length, 4);
  EXPECT_EQ(text(4), std::string("xyz\0", 4));
  EXPECT_EQ(m.row_text(2, 0, 4), "xyz ");
}

TEST_F(LineEditor, ArrowAfterTwoLettersStandsAfterThemWithoutNul) {
  // The fill makes untouched bytes visible: text[3] still holding 0xEE proves that no NUL was
  // written behind the ending key.
  std::memset(line.text, 0xEE, sizeof line.text);
  m.push_text("ab");
  m.push_key(kUp);
  const LineResult r = read_at(10, 1, 1);
  EXPECT_FALSE(r.accepted);
  // The arrow comes back with its scan code 0x48 in both bytes. The low byte is also stored right
  // after the letters but not counted, so the length stays 2.
  EXPECT_EQ(r.key, 0x4848);
  EXPECT_EQ(line.length, 2);
  EXPECT_EQ(line.text[0], 'a');
  EXPECT_EQ(line.text[1], 'b');
  EXPECT_EQ(line.text[2], 0x48);
  EXPECT_EQ(line.text[3], 0xEE);
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(m.cursor_col(), 3);
}

// The title line builds its date text in the LineBuffer: the accepted text
// that read_line handed back stays as it was typed.
TEST_F(LineEditor, TheAcceptedTextOutlivesTheNextUseOfTheLineBuffer) {
  m.push_text("abcdefghijk");
  m.push_key(kEnter);
  const LineResult r = read_at(20, 1, 1);
  format_date_text(app);
  // Shows that the buffer really was overwritten; without this the next check would prove nothing.
  EXPECT_NE(text(11), "abcdefghijk");
  EXPECT_EQ(r.text, "abcdefghijk");
}

// A key that ends the input leaves its character byte behind the typed text, uncounted. F1 has no
// character of its own and leaves its scan code 0x3B, while 0x48E0 keeps its low byte 0xE0.
TEST_F(LineEditor, CharactersOutsideSpaceToZEndTheInput) {
  const struct {
    uint16_t key;
    uint8_t stored;
  } cases[] = {
      {pc::key_for_char('{'), '{'}, {pc::key_for_char('~'), '~'}, {pc::key_for_char('|'), '|'},
      {kEsc, 0x1B},                 {pc::keys::kTab, 0x09},       {0x0E7F, 0x7F},
      {0x48E0, 0xE0},               {pc::keys::kF1, 0x3B},        {pc::keys::kAlt9, 0x80},
      {0x2E03, 0x03},
  };
  for (const auto& c : cases) {
    // Space and z are the two ends of the accepted range, so both must be taken as text; the brace
    // in the first case is the very next code after z.
    m.push_text("z ");
    m.push_key(c.key);
    const LineResult r = read_at(10, 0, 0);
    EXPECT_FALSE(r.accepted) << std::hex << c.key;
    EXPECT_EQ(line.length, 2) << std::hex << c.key;
    EXPECT_EQ(line.text[2], c.stored) << std::hex << c.key;
    EXPECT_EQ(key_char(r.key), c.stored) << std::hex << c.key;
    EXPECT_EQ(key_scan(r.key), key_scan(c.key)) << std::hex << c.key;
  }
  EXPECT_EQ(m.bells(), 0);
}

// A choice takes one key and shows nothing. Enter is accepted silently and leaves choice mode on;
// y, Backspace and Tab are accepted as an empty text too, but ring the bell and switch the mode
// off. Down, Alt-9 and Esc end the input with their byte in text[0] and length 0, and also switch
// it off.
TEST_F(LineEditor, ChoiceModeRules) {
  const struct {
    uint16_t key;
    bool ended_by_key;
    uint8_t first_byte;
    uint8_t length;
    uint8_t choice_after;
    int bells;
  } cases[] = {
      {pc::key_for_char('y'), false, 0, 1, 0, 1},
      {kBackspace, false, 0, 1, 0, 1},
      {pc::keys::kTab, false, 0, 1, 0, 1},
      {kEnter, false, 0, 1, 1, 0},
      {kDown, true, 0x50, 0, 0, 0},
      {pc::keys::kAlt9, true, 0x80, 0, 0, 0},
      {kEsc, true, 0x1B, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A new machine for each case starts the bell count and the key queue from zero.
    pc::ScriptedMachine sm;
    App a(sm);
    a.line_editor.choice_mode = true;
    sm.push_key(c.key);
    sm.push_key(kEnter);  // never read: a choice takes one key
    set_position(a, screen_pos(4, 4));
    const LineResult r = read_line(a, 10, screen_pos(4, 4));
    EXPECT_EQ(!r.accepted, c.ended_by_key) << std::hex << c.key;
    // The high byte tells the caller which key was pressed even when the accepted text is empty.
    EXPECT_EQ(r.key & 0xFF00, c.key & 0xFF00) << std::hex << c.key;
    EXPECT_EQ(a.keyboard.line_buffer.text[0], c.first_byte) << std::hex << c.key;
    EXPECT_EQ(a.keyboard.line_buffer.length, c.length) << std::hex << c.key;
    EXPECT_EQ(a.line_editor.choice_mode, c.choice_after) << std::hex << c.key;
    EXPECT_EQ(sm.bells(), c.bells) << std::hex << c.key;
    EXPECT_EQ(sm.keys_left(), 1u) << std::hex << c.key;
    EXPECT_EQ(sm.row_text(4, 4, 1), " ") << std::hex << c.key;
  }
}

// The capacity records the width as asked, 200, but storing stops at kLineTextBytes - 1 characters
// so that the NUL still fits. The surplus keys are read and dropped.
TEST_F(LineEditor, WidthsBeyondTheTextAreaOrZeroCannotOverrunIt) {
  m.push_text(std::string(kLineTextBytes + 5, 'k'));
  m.push_key(kEnter);
  read_at(200, 10, 0);
  EXPECT_EQ(line.capacity, 200);
  EXPECT_EQ(line.length, kLineTextBytes);
  EXPECT_EQ(line.text[kLineTextBytes - 1], 0);
  EXPECT_EQ(m.keys_left(), 0u);

  // Width 0 acts like width 1: the letter and Esc are ignored, and Enter stores a single NUL.
  m.push_text("k");
  m.push_key(kEsc);
  m.push_key(kEnter);
  read_at(0, 11, 0);
  EXPECT_EQ(line.length, 1);
  EXPECT_EQ(m.char_at(11, 0), ' ');
}

// Reading stops after the tenth digit, so 12345678901 gives 1234567890 and ten leading zeros give
// 0. A sign may stand anywhere before that, and the last one read wins: 1-2 is -12 and -5+ is 5.
// One dot is skipped, a second fails. Without a sign the limit is 4294967295, with one it is
// 2147483647 either way.
TEST(ParseDecimal, EdgeCases) {
  const struct {
    const char* text;
    bool ok;
    // Negative results are in two's complement: -12 is 0xFFFFFFF4.
    uint32_t value;
  } cases[] = {
      {"", true, 0},
      {"-", true, 0},
      {"0", true, 0},
      {"384", true, 384},
      {"4294967295", true, 0xFFFFFFFFu},
      {"4294967296", false, 0},
      {"9999999999", false, 0},
      {"4294967300", false, 0},
      {"2147483648", true, 0x80000000u},
      {"+2147483648", false, 0},
      {"-2147483648", false, 0},
      {"2147483648-", true, 0x80000000u},  // the sign after the tenth digit is never read
      {"-0", true, 0},
      {"-2147483647", true, 0x80000001u},
      {"+2147483647", true, 0x7FFFFFFFu},
      {"12-", true, 0xFFFFFFF4u},
      {"-12", true, 0xFFFFFFF4u},
      {"1-2", true, 0xFFFFFFF4u},
      {"-5+", true, 5},
      {"+-+-7", true, 0xFFFFFFF9u},
      {"12.5", true, 125},
      {".5", true, 5},
      {"5.", true, 5},
      {"1.2.3", false, 0},
      {"..", false, 0},
      {"12345678901", true, 1234567890},
      {"1234567890x", true, 1234567890},
      {"0000000000123", true, 0},
      {" 12", false, 0},
      {"12 ", false, 0},
      {"1a", false, 0},
      {"/", false, 0},
      {":", false, 0},
  };
  for (const auto& c : cases) {
    const std::optional<uint32_t> n = parse_decimal(c.text);
    EXPECT_EQ(n.has_value(), c.ok) << '"' << c.text << '"';
    // A failed parse holds no value, and reading an empty optional is undefined.
    if (c.ok) {
      EXPECT_EQ(*n, c.value) << '"' << c.text << '"';
    }
  }
}

}  // namespace
