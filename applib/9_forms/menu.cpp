// The menu selector: a group of the basic files run as a menu in a box,
// with the standard key handler and the exit-key test.
#include "applib/9_forms/forms.h"

#include <algorithm>

#include "platform/pc.h"
#include "platform/scan_codes.h"

namespace {

// The scan byte 80h stands over a zero character byte, so key_scan gives kScanLinkRequest and
// menu_key_handler takes its link case.
constexpr KeyStroke kLinkRequest = 0x8000;
constexpr uint8_t kScanLinkRequest = 0x80;

// A key slot without a key handler refuses the key.
HandlerAnswer call_key_handler(App& app, KeyStroke key, const FieldRecord& field) {
  const KeyHandler* h = slot_handler<KeyHandler>(app.forms.handlers, kKeyHandlerSlot);
  if (h == nullptr) {
    beep(app);
    return {};
  }
  const KeyHandler call = *h;  // a handler may refill its own slot
  return call(app, key, field);
}

// An accept slot without an accept handler refuses the text.
HandlerAnswer call_accept_handler(App& app, const FieldRecord& field, const std::string& text) {
  const AcceptHandler* h = slot_handler<AcceptHandler>(app.forms.handlers, field.accept_slot);
  if (h == nullptr) {
    beep(app);
    return {};
  }
  // Copied before the call for the same reason as in call_key_handler.
  const AcceptHandler call = *h;
  return call(app, text, data_block(app.forms.data_pointers, field.data_base), field.data_offset);
}

// A pre-entry slot without a pre-entry handler is no pre-entry handler.
PreEntryAnswer call_pre_entry_handler(App& app, const FieldRecord& field) {
  const PreEntryHandler* h = slot_handler<PreEntryHandler>(app.forms.handlers, field.pre_entry_slot);
  if (h == nullptr) return PreEntryAnswer::TakeInput;
  const PreEntryHandler call = *h;
  return call(app);
}

// Every return of run_menu passes through here, so choice mode does not outlast the menu.
uint16_t end_menu(App& app, uint16_t result) {
  app.line_editor.choice_mode = false;
  return result;
}

// The typed text goes from the field's input area, never past the screen's
// right edge.
void blank_input_area(App& app, const FieldRecord& field) {
  // A width below 2 leaves no room for a typed character, so there is nothing to blank.
  if (field.input_width < 2 || field.value_col >= pc::kCols) return;
  // The last column is inclusive: width 5 at column 10 takes four characters, in columns 10 to 13,
  // and 10 + 5 - 2 = 13.
  const int last = std::min<int>(field.value_col + field.input_width - 2, pc::kCols - 1);
  scroll_window(app, screen_pos(field.value_row, field.value_col),
                screen_pos(field.value_row, static_cast<uint8_t>(last)), 1);
}

}  // namespace

uint16_t run_menu(App& app, ScreenPos top_left, ScreenPos bottom_right, uint8_t group,
                  uint8_t initial_field) {
  const int rows = pos_row(bottom_right) - pos_row(top_left) + 1;
  scroll_window(app, top_left, bottom_right, static_cast<uint8_t>(std::clamp(rows, 0, 255)));
  draw_box(app, top_left, bottom_right);
  // Selecting comes before drawing, which walks the selected group's fields. The number is then
  // read back from the form, since select_group turns an invalid initial field into 1.
  select_group(app, group, initial_field);
  draw_group(app, app.forms.form.current_field_number);
  for (;;) {
    // Taken afresh on each pass, because handlers and step_field change the current field. The
    // reference points into the loaded records, so it still names the field the input began on
    // after a handler has moved on.
    const FieldRecord& field = *app.forms.form.current_field.record;
    if (field.pre_entry_slot != 0 && call_pre_entry_handler(app, field) == PreEntryAnswer::StartOver)
      continue;
    const ScreenPos at = screen_pos(field.value_row, field.value_col);
    set_position(app, at);
    const LineResult input = read_line(app, field.input_width, at);
    if (!input.accepted) {
      const HandlerAnswer a = call_key_handler(app, input.key, field);
      if (a.done) return end_menu(app, a.result);
      continue;
    }
    if (input.text.empty()) {  // ENTER with nothing typed
      // In choice mode an empty ENTER is itself the answer, with result 0; otherwise it moves on,
      // along the link if the field has one.
      if (app.line_editor.choice_mode) return end_menu(app, 0);
      step_field(app, field.link != 0 ? Direction::Link : Direction::Down);
      continue;
    }
    const HandlerAnswer a = call_accept_handler(app, field, input.text);
    if (field.link == 0) {
      if (a.done) return end_menu(app, a.result);
      continue;
    }
    if (a.done) {
      // The link is followed even though the menu ends, so the form's current field, which callers
      // read afterwards, is the linked one.
      step_field(app, Direction::Link);
      return end_menu(app, a.result);
    }
    // The link goes through slot 5, so a menu's own key handler can treat it differently. The
    // answer is not used: the loop goes on whatever it says.
    call_key_handler(app, kLinkRequest, field);
  }
}

HandlerAnswer menu_key_handler(App& app, KeyStroke key, const FieldRecord& field) {
  // Any key that reaches this handler ends choice mode, so a later empty ENTER moves to another
  // field instead of ending the menu.
  app.line_editor.choice_mode = false;
  switch (key_scan(key)) {
    case pc::scan::kUp:
    case pc::scan::kDown:
      if (app.keyboard.line_buffer.length != 0) blank_input_area(app, field);
      step_field(app, key_scan(key) == pc::scan::kUp ? Direction::Up : Direction::Down);
      return {};
    case pc::scan::kRight:
      step_field(app, Direction::Right);
      return {};
    case pc::scan::kLeft:
      step_field(app, Direction::Left);
      return {};
    case kScanLinkRequest:
      step_field(app, Direction::Link);
      return {};
    case pc::scan::kEsc:
      // check_exit_key tests the first byte of the line buffer, so the Esc character is put there
      // first. Esc leaves only where the field lists it among its exit keys, and the result is
      // then the whole keystroke.
      app.keyboard.line_buffer.text[0] = key_char(key);
      if (check_exit_key(app)) return {true, key};
      return {};
    default:
      beep(app);
      return {};
  }
}

bool check_exit_key(App& app) {
  const FieldRecord* field = app.forms.form.current_field.record;
  const uint8_t typed = app.keyboard.line_buffer.text[0];
  if (field != nullptr) {
    // The count is a byte from the file and may exceed the array: a count of 9 still tests only 6
    // keys. A count of 0 matches nothing and sounds the bell.
    const int count = std::min<int>(field->exit_key_count, kExitKeySlots);
    for (int i = 0; i < count; ++i)
      if (field->exit_keys[i] == typed) return true;
  }
  beep(app);
  return false;
}
