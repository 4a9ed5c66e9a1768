// The form engine: one group of the basic files selected and drawn, and
// its current field moved, with the highlight, to the field next_field
// finds.
#include "applib/9_forms/forms.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/pc.h"

namespace {

Field field_at(const BasicFiles& f, uint16_t index) {
  return {&f.field_records[index + 1], f.field_texts + f.text_offsets[index], index};
}

[[noreturn]] void group_missing_stop(App& app, uint8_t group) {
  const char* texts = numbered_name(app, kFieldTextFile);
  note_end(app, "Menu Group Missing " + std::to_string(group) + ": the basic files " + file_for_note(app, texts) +
                    " and XDAT116.TXT hold " + std::to_string(app.forms.basic_files.group_count) +
                    " groups; menus show lists them (menus(1))");
  fatal_stop_saying(app, "Menu Group Missing ", group);
}

// A label is cut at the right edge of the screen: beyond it the cells would
// run on into the next row.
struct Label {
  char text[pc::kCols + 1];
  size_t length;
};

Label label_in_row(const Field& field) {
  Label l{};
  const int col = field.record->label_col;
  const size_t room = col < pc::kCols ? static_cast<size_t>(pc::kCols - col) : 0;
  l.length = std::min(std::strlen(field.text), room);
  std::memcpy(l.text, field.text, l.length);
  l.text[l.length] = '\0';
  return l;
}

ScreenPos label_pos(const FieldRecord& r) { return screen_pos(r.label_row, r.label_col); }
ScreenPos value_pos(const FieldRecord& r) { return screen_pos(r.value_row, r.value_col); }

void show_link_error(App& app) {
  clear_screen(app);
  set_position(app, screen_pos(0, 0));
  print_text(app, "Error-D25");
  wait_key(app);
}

// Field `number` (from 1) of the selected group, without making it current.
Field group_field(const App& app, uint8_t number) {
  const FormState& s = app.forms.form;
  const int n = std::clamp<int>(number, 1, std::max<int>(s.field_count, 1));
  return field_at(app.forms.basic_files, static_cast<uint16_t>(s.first_field.index + n - 1));
}

void highlight_field(App& app, const Field& field) {
  const ScreenPos pos = label_pos(*field.record);
  set_position(app, pos);
  print_highlighted(app, label_in_row(field).text, pos);
}

void unhighlight_field(App& app, const Field& field) {
  const Label l = label_in_row(field);
  const FieldRecord& r = *field.record;
  if (l.length > 0) {
    const ScreenPos last = screen_pos(r.label_row, static_cast<uint8_t>(r.label_col + l.length - 1));
    scroll_window(app, label_pos(r), last, 1);
  }
  set_position(app, label_pos(r));
  print_string(app, l.text);
}

}  // namespace

void select_group(App& app, uint8_t group, uint8_t initial_field) {
  const BasicFiles& f = app.forms.basic_files;
  if (group == 0 || group > f.group_count) group_missing_stop(app, group);
  const FieldGroup& g = f.groups[group - 1];
  FormState& s = app.forms.form;
  s.group_number = group;
  s.field_count = static_cast<uint8_t>(g.field_count);
  s.first_field = field_at(f, g.first_field);
  s.last_field = field_at(f, static_cast<uint16_t>(g.first_field + g.field_count - 1));
  // An initial field that names no field of the group starts on field 1.
  if (initial_field == 0 || initial_field > s.field_count) initial_field = 1;
  s.current_field_number = initial_field;
  s.current_field = group_field(app, initial_field);
}

Field select_field(App& app, uint8_t number) {
  FormState& s = app.forms.form;
  // The walk stops at the end of the group; the number follows the field.
  number = static_cast<uint8_t>(std::clamp<int>(number, 1, s.field_count));
  s.current_field = group_field(app, number);
  s.current_field_number = number;
  return s.current_field;
}

void draw_group(App& app, uint8_t highlight) {
  FormState& s = app.forms.form;
  for (int n = 1; n <= s.field_count; ++n) {
    const Field field = group_field(app, static_cast<uint8_t>(n));
    set_position(app, label_pos(*field.record));
    if (n == highlight) {
      s.current_field = field;
      s.current_field_number = highlight;
      highlight_field(app, field);
    } else {
      print_string(app, label_in_row(field).text);
    }
    show_value(app, *field.record);
  }
}

void show_value(App& app, const FieldRecord& field) {
  const bool underlined = (field.flags & kFlagUnderline) != 0;
  // The underline controls go to the printer whatever the route.
  if (underlined) printer_underline_on(app, value_pos(field));
  if (const DisplayHandler* show = slot_handler<DisplayHandler>(app.forms.handlers, field.display_slot)) {
    set_position(app, value_pos(field));
    const DisplayHandler call = *show;  // a handler may refill its own slot
    call(app, data_block(app.forms.data_pointers, field.data_base), field.data_offset);
  }
  if (underlined) printer_underline_off(app);
}

void step_field(App& app, Direction direction) {
  FormState& s = app.forms.form;
  unhighlight_field(app, s.current_field);
  const std::optional<uint8_t> next = next_field(s, direction);
  if (!next) {
    show_link_error(app);
    return;
  }
  select_field(app, *next);
  highlight_field(app, s.current_field);
}
