// The menu selector run on a small group: ENTER, Esc, the accept handler
// with and without a link, choice mode, typed text and the arrows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"
#include "tests/applib/9_forms/forms_fixture.h"

namespace {

namespace keys = pc::keys;

// A group of three fields, one to a row, is run through the menu with scripted keys to see what
// ENTER, Esc, typed text and the arrows do. The slot numbers tie the field records to the handlers
// that the fixture puts in the table. A test may change the handlers' answers first; run then
// installs the group, queues the keys and starts the menu. What happened is read from the result,
// the accepted texts, the screen and the current field noted at each key wait.
constexpr uint8_t kSlotAccept = 1;
constexpr uint8_t kSlotChoose = 2;
constexpr uint8_t kSlotLinkedAccept = 3;

// No exit key is listed here, so Esc is refused on a field unless the caller adds it.
FieldRecord field(uint8_t row, uint8_t width, uint8_t accept) {
  FieldRecord r{};
  r.label_row = r.value_row = row;
  r.label_col = 16;
  r.value_col = 30;
  r.input_width = width;
  r.accept_slot = accept;
  return r;
}

// 1 Name: Esc leaves. 2 Choice: choice mode, Esc refused. 3 Linked: to 1.
TestGroup menu_group() {
  TestGroup g = {{"Name", field(5, 10, kSlotAccept)},
                 {"Choice", field(6, 1, kSlotAccept)},
                 {"Linked", field(7, 10, kSlotLinkedAccept)}};
  g[0].record.exit_key_count = 1;
  g[0].record.exit_keys[0] = 0x1B;
  g[1].record.pre_entry_slot = kSlotChoose;
  g[2].record.link = 1;
  return g;
}

// Reads the line buffer as a C string and so relies on the zero after the typed text.
std::string typed(const App& a) { return reinterpret_cast<const char*>(a.keyboard.line_buffer.text); }

// The handlers and the key-wait callback point back to this object. They read the answers when
// called, so a test can change an answer after the constructor has run.
struct Menu : ::testing::Test {
  pc::ScriptedMachine m;
  App app{m};
  TestGroup group = menu_group();
  HandlerAnswer accept_answer{true, 7};
  HandlerAnswer linked_answer{true, 9};
  std::vector<std::string> accepted;
  std::vector<int> current_at_wait;  // the current field at every key wait

  Menu() {
    detect_video(app);
    auto& h = app.forms.handlers;
    h[kSlotAccept] = AcceptHandler([this](App& a, const std::string& text, DataBlock, uint8_t) {
      EXPECT_EQ(text, typed(a));
      // The prefix tells which accept handler took the text, 1 for the plain one and 3 for the
      // linked one.
      accepted.push_back("1:" + text);
      return accept_answer;
    });
    h[kSlotChoose] = PreEntryHandler([](App& a) {
      a.line_editor.choice_mode = true;
      return PreEntryAnswer::TakeInput;
    });
    h[kSlotLinkedAccept] = AcceptHandler([this](App& a, const std::string& text, DataBlock, uint8_t) {
      EXPECT_EQ(text, typed(a));
      accepted.push_back("3:" + text);
      return linked_answer;
    });
    h[kKeyHandlerSlot] = KeyHandler(menu_key_handler);
    // Called before each key is taken. A test that sets its own callback replaces this one, and
    // current_at_wait then stays empty.
    m.on_key_wait = [this](pc::ScriptedMachine&) {
      current_at_wait.push_back(app.forms.form.current_field_number);
    };
  }

  uint16_t run(uint8_t initial, std::initializer_list<uint16_t> script, uint8_t group_number = 1) {
    EXPECT_FALSE(install_basic_files(app, basic_file_bytes({group})));
    for (uint16_t k : script) m.push_key(k);
    const uint16_t r = run_menu(app, screen_pos(4, 14), screen_pos(9, 65), group_number, initial);
    EXPECT_EQ(m.keys_left(), 0u);
    // Choice mode is switched on by the pre-entry handler of field 2 and must not outlast the
    // menu.
    EXPECT_FALSE(app.line_editor.choice_mode);
    return r;
  }
  uint8_t current() const { return app.forms.form.current_field_number; }
};

uint16_t ch(char c) { return pc::key_for_char(static_cast<uint8_t>(c)); }

TEST_F(Menu, BlanksTheBoxFramesItAndDrawsTheGroupWithTheInitialFieldHighlighted) {
  // Row 8 lies inside the box but below the three fields, so only the blanking of the box can
  // remove this text.
  set_position(app, screen_pos(8, 40));
  print_text(app, "old text");
  EXPECT_EQ(run(2, {keys::kEnter}), 0);
  EXPECT_EQ(m.row_text(8, 40, 8), std::string(8, ' '));
  // The left edge is drawn at column 13, one to the left of the corner passed to run_menu, while
  // the right edge stands at the given column 65. The codes are the double-line box characters.
  EXPECT_EQ(m.char_at(4, 13), 0xC9);
  EXPECT_EQ(m.char_at(4, 65), 0xBB);
  EXPECT_EQ(m.char_at(9, 13), 0xC8);
  EXPECT_EQ(m.char_at(9, 65), 0xBC);
  for (int row = 5; row <= 7; ++row) EXPECT_EQ(m.char_at(row, 13), 0xBA);
  EXPECT_EQ(m.row_text(5, 16, 6), "Name  ");
  EXPECT_EQ(m.row_text(6, 16, 6), "Choice");
  EXPECT_EQ(m.row_text(7, 16, 6), "Linked");
  EXPECT_EQ(m.attr_at(6, 16), kAttrHighlight);
  // Columns 16 to 21 are the six letters of Choice; column 22 must be normal again, so the
  // highlight covers the label alone.
  EXPECT_EQ(m.attr_at(6, 21), kAttrHighlight);
  EXPECT_EQ(m.attr_at(5, 16), kAttrNormal);
  EXPECT_EQ(m.attr_at(6, 22), kAttrNormal);
  EXPECT_EQ(m.cursor_row(), 6);  // input is taken at the value
  EXPECT_EQ(m.cursor_col(), 30);
}

TEST_F(Menu, EmptyEnterWithoutLinkOrChoiceGoesDownAndEnterOnAChoiceEndsWithZero) {
  // The first ENTER moves from field 1 to field 2, and the second chooses there. Both give no
  // text, so no accept handler is called.
  EXPECT_EQ(run(1, {keys::kEnter, keys::kEnter}), 0);
  EXPECT_EQ(current(), 2);
  EXPECT_TRUE(accepted.empty());
  EXPECT_EQ(current_at_wait, (std::vector<int>{1, 2}));
}

TEST_F(Menu, EmptyEnterOnALinkedFieldFollowsTheLink) {
  // Field 3 lists no exit key, so Esc can end the menu only because the link has led to field 1.
  EXPECT_EQ(run(3, {keys::kEnter, keys::kEsc}), 0x011B);
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(m.bells(), 0);
}

TEST_F(Menu, EscLeavesOnlyFromAFieldThatListsIt) {
  EXPECT_EQ(run(2, {keys::kEsc, keys::kEnter}), 0);  // refused with the bell, then chosen
  EXPECT_EQ(m.bells(), 1);
  EXPECT_EQ(current(), 2);
}

TEST_F(Menu, AcceptDoneWithoutLinkEndsTheMenuWithTheHandlersResult) {
  EXPECT_EQ(run(1, {ch('a'), ch('b'), keys::kEnter}), 7);
  EXPECT_EQ(accepted, (std::vector<std::string>{"1:ab"}));
  EXPECT_EQ(current(), 1);
}

TEST_F(Menu, AcceptContinueWithoutLinkTakesInputOnTheSameFieldAgain) {
  // An answer of not done keeps the menu running, and its result of 0 is not returned.
  accept_answer = {false, 0};
  std::vector<std::string> value_at_wait;
  m.on_key_wait = [&](pc::ScriptedMachine& mm) { value_at_wait.push_back(mm.row_text(5, 30, 3)); };
  // Six keys make six waits. At the fourth, before c is typed, the value still reads ab; at the
  // fifth it reads c alone, so the second text replaces the first instead of extending it.
  EXPECT_EQ(run(1, {ch('a'), ch('b'), keys::kEnter, ch('c'), keys::kEnter, keys::kEsc}), 0x011B);
  EXPECT_EQ(accepted, (std::vector<std::string>{"1:ab", "1:c"}));
  // The typed text stays until the next typed character blanks it.
  EXPECT_EQ(value_at_wait.at(3), "ab ");
  EXPECT_EQ(value_at_wait.at(4), "c  ");
  EXPECT_EQ(current(), 1);
}

TEST_F(Menu, AcceptDoneWithALinkHighlightsTheLinkedFieldBeforeReturning) {
  EXPECT_EQ(run(3, {ch('x'), keys::kEnter}), 9);
  EXPECT_EQ(accepted, (std::vector<std::string>{"3:x"}));
  // The handler's 9 ends the menu, but the move along the link from field 3 to field 1 is still
  // made and drawn.
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(m.attr_at(5, 16), kAttrHighlight);
  EXPECT_EQ(m.attr_at(7, 16), kAttrNormal);
}

TEST_F(Menu, AcceptContinueWithALinkMakesALinkRequest) {
  linked_answer = {false, 0};
  EXPECT_EQ(run(3, {ch('x'), keys::kEnter, keys::kEsc}), 0x011B);
  EXPECT_EQ(accepted, (std::vector<std::string>{"3:x"}));
  // Two waits on field 3 for x and ENTER, then one on field 1, where Esc is allowed.
  EXPECT_EQ(current_at_wait, (std::vector<int>{3, 3, 1}));
}

TEST_F(Menu, TextTypedThenUpIsBlankedAndNotAccepted) {
  // Up leaves field 3 for field 2, a choice, so the final ENTER ends the menu with 0 and not with
  // the linked handler's 9.
  EXPECT_EQ(run(3, {ch('x'), ch('y'), keys::kUp, keys::kEnter}), 0);
  EXPECT_TRUE(accepted.empty());
  EXPECT_EQ(current(), 2);
  EXPECT_EQ(m.row_text(7, 30, 9), std::string(9, ' '));
}

TEST_F(Menu, Alt9OnAFieldWithoutLinkShowsTheLinkError) {
  std::vector<std::string> top_at_wait;
  m.on_key_wait = [&](pc::ScriptedMachine& mm) { top_at_wait.push_back(mm.row_text(0, 0, 9)); };
  // F1 only dismisses the link error. Input then goes on in field 1, where Esc leaves as usual,
  // although its label is no longer on the screen.
  EXPECT_EQ(run(1, {keys::kAlt9, keys::kF1, keys::kEsc}), 0x011B);
  EXPECT_EQ(top_at_wait.at(1), "Error-D25");  // the wait for the key of the link error
  EXPECT_EQ(m.row_text(5, 16, 4), "    ");      // nothing redrawn on the cleared screen
  EXPECT_EQ(current(), 1);
  EXPECT_EQ(m.bells(), 0);
}

TEST_F(Menu, InChoiceModeALetterRingsAndMovesOnAsAnEmptyEnter) {
  // The letter rings and moves on to field 3, Up comes back to field 2, and ENTER chooses there.
  EXPECT_EQ(run(2, {ch('a'), keys::kUp, keys::kEnter}), 0);
  EXPECT_EQ(m.bells(), 1);
  EXPECT_EQ(current_at_wait, (std::vector<int>{2, 3, 2}));
  EXPECT_TRUE(accepted.empty());
}

TEST_F(Menu, LeftAndRightMoveThroughTheKeyHandlerAndOtherKeysRing) {
  // Right goes from 1 to 2, F10 rings and stays, the two Lefts go to 1 and round to 3, and Up
  // reaches 2. With one field to a row, Left and Right cross rows here.
  EXPECT_EQ(run(1, {keys::kRight, keys::kF10, keys::kLeft, keys::kLeft, keys::kUp, keys::kEnter}), 0);
  EXPECT_EQ(current_at_wait, (std::vector<int>{1, 2, 2, 1, 3, 2}));
  EXPECT_EQ(m.bells(), 1);
}

}  // namespace
