// Basic files that name what is not there, met while a menu runs: the
// menu goes on, or stops with a message, and never reads outside the
// loaded data.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"
#include "tests/applib/9_forms/forms_fixture.h"

namespace {

namespace keys = pc::keys;
using namespace std::string_literals;

// Each test spoils one thing in a small three-field group or in the handler table, runs the menu
// on it with scripted keys, and checks the result, the bells and the field it ended on. The
// harness installs the group and the handlers, and its run copies the records into the App, so
// damage to the group has to be done before run is called. The default accept handler answers 7,
// which tells an accepted text from leaving by Esc, whose result is 011Bh.
uint16_t ch(char c) { return pc::key_for_char(static_cast<uint8_t>(c)); }

// A sound field: accept handler in slot 1, and Esc as the one key that leaves the menu. The list
// holds only the character byte 1Bh, while the menu's result is the full key code 011Bh.
FieldRecord field(uint8_t row) {
  FieldRecord r{};
  r.label_row = r.value_row = row;
  r.label_col = 16;
  r.value_col = 30;
  r.input_width = 10;
  r.accept_slot = 1;
  r.exit_key_count = 1;
  r.exit_keys[0] = 0x1B;
  return r;
}

// The machine is declared before the App because the App is built on it. The accept handler keeps
// a pointer to this object, so a Harness must not be copied or moved.
struct Harness {
  pc::ScriptedMachine m;
  App app{m};
  TestGroup group = {{"First", field(5)}, {"Second", field(6)}, {"Third", field(7)}};
  std::vector<int> accepted_on;

  Harness() {
    detect_video(app);
    auto& h = app.forms.handlers;
    h[1] = AcceptHandler([this](App& a, const std::string&, DataBlock, uint8_t) {
      accepted_on.push_back(a.forms.form.current_field_number);
      return HandlerAnswer{true, 7};
    });
    // Slots 2 and 3 hold working handlers of other kinds. The cases below point accept, pre-entry
    // and display slots at them to get a handler that exists but does not fit.
    h[2] = PreEntryHandler([](App& a) {
      a.line_editor.choice_mode = true;
      return PreEntryAnswer::TakeInput;
    });
    h[3] = DisplayHandler([](App& a, DataBlock, uint8_t) { print_text(a, "shown"); });
    h[kKeyHandlerSlot] = KeyHandler(menu_key_handler);
  }
  // Installs the group as group 1 and queues the whole script before the menu starts. Keys left at
  // the end mean the menu ended sooner than the case expects.
  uint16_t run(uint8_t initial, const std::vector<uint16_t>& script) {
    EXPECT_FALSE(install_basic_files(app, basic_file_bytes({group})));
    for (uint16_t k : script) m.push_key(k);
    const uint16_t r = run_menu(app, screen_pos(4, 14), screen_pos(9, 65), 1, initial);
    EXPECT_EQ(m.keys_left(), 0u);
    return r;
  }
};

struct Case {
  const char* what;
  std::function<void(TestGroup&, HandlerTable&)> damage;
  uint8_t initial;
  std::vector<uint16_t> keys;
  uint16_t result;
  int bells;
  uint8_t current;
};

TEST(FormGuards, SlotsLinksAndNumbersThatNameNothing) {
  const uint16_t a = ch('a');
  // With a useless accept slot, typing a and ENTER rings once and the menu stays on field 1 until
  // Esc. Without a key handler Down and Esc both ring, even though the field lists Esc, so the
  // exit keys count only when that handler is there. Useless pre-entry and display slots are
  // passed over without a bell.
  const Case cases[] = {
      {"accept slot beyond the table", [](TestGroup& g, HandlerTable&) { g[0].record.accept_slot = 50; }, 1,
       {a, keys::kEnter, keys::kEsc}, 0x011B, 1, 1},
      {"accept slot 0", [](TestGroup& g, HandlerTable&) { g[0].record.accept_slot = 0; }, 1,
       {a, keys::kEnter, keys::kEsc}, 0x011B, 1, 1},
      {"accept slot empty", [](TestGroup& g, HandlerTable&) { g[0].record.accept_slot = 9; }, 1,
       {a, keys::kEnter, keys::kEsc}, 0x011B, 1, 1},
      {"accept slot of another kind", [](TestGroup& g, HandlerTable&) { g[0].record.accept_slot = 3; }, 1,
       {a, keys::kEnter, keys::kEsc}, 0x011B, 1, 1},
      {"slot 0 filled all the same", [](TestGroup& g, HandlerTable& h) {
         g[0].record.accept_slot = 0;
         // Entry 0 now holds a callable accept handler, yet slot 0 in a record still means that
         // there is none.
         h[0] = h[1];
       }, 1, {a, keys::kEnter, keys::kEsc}, 0x011B, 1, 1},
      {"no key handler", [](TestGroup&, HandlerTable& h) { h[kKeyHandlerSlot] = {}; }, 1,
       {keys::kDown, keys::kEsc, a, keys::kEnter}, 7, 2, 1},
      {"a key handler slot of another kind", [](TestGroup&, HandlerTable& h) { h[kKeyHandlerSlot] = h[1]; }, 1,
       {keys::kDown, a, keys::kEnter}, 7, 1, 1},
      {"pre-entry slot beyond the table: as none", [](TestGroup& g, HandlerTable&) { g[1].record.pre_entry_slot = 200; },
       2, {a, keys::kEnter}, 7, 0, 2},
      {"pre-entry slot of another kind: as none", [](TestGroup& g, HandlerTable&) { g[1].record.pre_entry_slot = 1; },
       2, {a, keys::kEnter}, 7, 0, 2},
      {"display slot beyond the table or of another kind: as none", [](TestGroup& g, HandlerTable&) {
         g[0].record.display_slot = 77;
         g[1].record.display_slot = 2;
       }, 1, {keys::kEsc}, 0x011B, 0, 1},
      {"a link beyond the group: the link error", [](TestGroup& g, HandlerTable&) { g[2].record.link = 4; }, 3,
       {keys::kEnter, keys::kF1, keys::kEsc}, 0x011B, 0, 3},
      {"an initial field beyond the group: field 1", [](TestGroup&, HandlerTable&) {}, 9, {keys::kEsc}, 0x011B, 0, 1},
      {"initial field 0: field 1", [](TestGroup&, HandlerTable&) {}, 0, {keys::kEsc}, 0x011B, 0, 1},
      // The next record begins with 1Bh: only six keys are compared.
      {"an exit-key count over 6", [](TestGroup& g, HandlerTable&) {
         // Esc is taken out of the field's own list, so it must ring. The a and ENTER that follow
         // end the menu with 7.
         g[0].record.exit_key_count = 9;
         g[0].record.exit_keys[0] = 'q';
         g[1].record.label_row = 0x1B;
       }, 1, {keys::kEsc, a, keys::kEnter}, 7, 1, 1},
      {"an exit-key count over 6 with Esc sixth", [](TestGroup& g, HandlerTable&) {
         // A count of 255 is cut to six rather than voiding the list: Esc in the sixth and last
         // place still leaves the menu.
         g[0].record.exit_key_count = 255;
         g[0].record.exit_keys[0] = 'q';
         g[0].record.exit_keys[5] = 0x1B;
       }, 1, {keys::kEsc}, 0x011B, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    c.damage(h.group, h.app.forms.handlers);
    EXPECT_EQ(h.run(c.initial, c.keys), c.result);
    EXPECT_EQ(h.m.bells(), c.bells);
    EXPECT_EQ(h.app.forms.form.current_field_number, c.current);
  }
}

TEST(FormGuards, TheLinkErrorStandsForALinkBeyondTheGroup) {
  Harness h;
  h.group[2].record.link = 4;
  std::vector<std::string> top;
  // Row 0 is noted at each key wait. Entry 0 is the wait on field 3, entry 1 the wait for the key
  // that dismisses the link error.
  h.m.on_key_wait = [&](pc::ScriptedMachine& mm) { top.push_back(mm.row_text(0, 0, 9)); };
  EXPECT_EQ(h.run(3, {keys::kEnter, keys::kF1, keys::kEsc}), 0x011B);
  EXPECT_EQ(top.at(1), "Error-D25");
}

TEST(FormGuards, AGroupNumberThatNamesNoGroupStops) {
  // The file holds a single group, so 0, 2 and 255 lie below, just above and far above the only
  // valid number.
  for (uint8_t group : {0, 2, 255}) {
    SCOPED_TRACE(group);
    Harness h;
    ASSERT_FALSE(install_basic_files(h.app, basic_file_bytes({h.group})));
    h.m.push_keys({keys::kEnter});
    // Called outside run_program, the fatal stop comes out as a ProgramEnd exception. The machine
    // outlives it, so the message can still be read from the screen.
    EXPECT_THROW(run_menu(h.app, screen_pos(4, 14), screen_pos(9, 65), group, 1), pc::ProgramEnd);
    const std::string line = "Menu Group Missing " + std::to_string(group);
    // One column more than the message is compared, so further digits after the number would be
    // noticed.
    EXPECT_EQ(h.m.row_text(0, 0, static_cast<int>(line.size()) + 1), line + " ");
    EXPECT_EQ(h.m.row_text(2, 0, 24), "Check with Kestrelon Rep");
  }
}

TEST(FormGuards, TheDataBaseNamesATableEntryOrNothing) {
  uint8_t block[40] = {};
  for (uint8_t base : {uint8_t{2}, uint8_t{23}, uint8_t{24}, uint8_t{255}}) {
    SCOPED_TRACE(base);
    Harness h;
    // The two entries share one block but differ in size, 40 and 10, so the size shows which entry
    // was used.
    h.app.forms.data_pointers[2] = DataBlock(block, 40);
    h.app.forms.data_pointers[23] = DataBlock(block, 10);
    h.group[0].record.data_base = base;
    h.group[0].record.data_offset = 5;
    DataBlock got;
    uint8_t offset = 0;
    // Replaces the harness's accept handler to catch what the menu passes on. It answers 1, so the
    // run must return 1 instead of 7.
    h.app.forms.handlers[1] = AcceptHandler([&](App&, const std::string&, DataBlock b, uint8_t o) {
      got = b;
      offset = o;
      return HandlerAnswer{true, 1};
    });
    EXPECT_EQ(h.run(1, {ch('a'), keys::kEnter}), 1);
    EXPECT_EQ(offset, 5);
    // Base 23 is still an entry, while 24 and 255 give an empty block with a null pointer. The
    // offset of 5 is handed over in every case, so a handler has to look at the block before using
    // it.
    EXPECT_EQ(got.size(), base == 2 ? 40u : base == 23 ? 10u : 0u);
    EXPECT_EQ(got.data(), base < 24 ? block : nullptr);
  }
}

TEST(FormGuards, WidthsAndLabelsStayInsideTheTextAreaAndTheRow) {
  Harness h;
  h.group[0].record.input_width = 250;  // beyond the LineBuffer's text area
  h.group[0].record.value_col = 0;
  h.group[1].record.label_col = 70;     // runs past the right edge
  // From column 70 only ten of the 30 letters fit on the 80-column row; the other 20 must be
  // dropped and not wrap to row 7.
  h.group[1].label = std::string(30, 'L');
  std::vector<uint16_t> script(75, ch('x'));
  script.push_back(keys::kEnter);
  EXPECT_EQ(h.run(2, script), 7);  // field 2 has the highlight; input goes on field 2
  EXPECT_EQ(h.m.row_text(6, 70, 10), std::string(10, 'L'));
  EXPECT_EQ(h.m.attr_at(6, 79), kAttrHighlight);
  EXPECT_EQ(h.m.row_text(7, 0, 10), std::string(10, ' '));  // nothing spilled into the next row
  EXPECT_EQ(h.m.attr_at(7, 0), kAttrNormal);

  // A second harness starts on field 1, so that the field with the width of 250 takes the input
  // itself.
  Harness wide;
  wide.group[0].record.input_width = 250;
  wide.group[0].record.value_col = 0;
  std::vector<uint16_t> typed(75, ch('y'));
  typed.push_back(keys::kEnter);
  EXPECT_EQ(wide.run(1, typed), 7);
  // The buffer length is held to kLineTextBytes whatever the record asks for, and the last byte
  // stays zero so that the text is still terminated.
  EXPECT_EQ(wide.app.keyboard.line_buffer.length, kLineTextBytes);
  EXPECT_EQ(wide.app.keyboard.line_buffer.text[kLineTextBytes - 1], 0);
}

TEST(FormGuards, AnUnderlinedValueIsBracketedOnThePrinterWhateverTheRoute) {
  Harness h;
  h.group[0].record.flags = kFlagUnderline;
  h.group[0].record.display_slot = 3;
  h.group[1].record.display_slot = 3;
  EXPECT_EQ(h.run(1, {keys::kEsc}), 0x011B);
  // The literals are split because C and D are hex digits and would otherwise be read as part of
  // the escape. Only field 1 is underlined, so a single pair is expected although both fields use
  // the display handler.
  EXPECT_EQ(std::string(h.m.printed().begin(), h.m.printed().end()), "\x1B" "C" "\x1B" "D");
  EXPECT_EQ(h.m.row_text(5, 30, 5), "shown");
  EXPECT_EQ(h.m.attr_at(5, 30), kAttrNormal);
  EXPECT_EQ(h.m.row_text(6, 30, 5), "shown");
}

}  // namespace
