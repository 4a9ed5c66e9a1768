// Arbitrary basic files 115 and 116 loaded at start-up, then a menu run on
// them with arbitrary keys.
//
// Input: the lengths of file 115 and file 116 (two bytes each, low first),
// the group and the initial field number, the two files' bytes, and then
// keystrokes (two bytes each, low first) for the menu.
#include <cstddef>
#include <cstdint>
#include <string>

#include "applib/app.h"
#include "platform/scripted.h"
#include "tests/test_files.h"
#include "tests/fuzz/check.h"

namespace {

uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void install_handlers(App& app) {
  HandlerTable& h = app.forms.handlers;
  // Accept: a text beginning with a digit ends the menu.
  h[1] = AcceptHandler([](App&, const std::string& text, DataBlock base, uint8_t offset) {
    if (offset < base.size()) base[offset] ^= 1;
    const uint8_t c = static_cast<uint8_t>(text[0]);
    return HandlerAnswer{c >= '0' && c <= '9', c};
  });
  h[2] = PreEntryHandler([](App& a) {
    a.line_editor.choice_mode = true;
    return PreEntryAnswer::TakeInput;
  });
  h[3] = AcceptHandler([](App&, const std::string&, DataBlock, uint8_t) { return HandlerAnswer{false, 0}; });
  h[4] = DisplayHandler([](App& a, DataBlock, uint8_t) { print_text(a, "value"); });
  h[kKeyHandlerSlot] = KeyHandler(menu_key_handler);
  h[6] = PreEntryHandler([](App&) { return PreEntryAnswer::TakeInput; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  size_t at = 6;
  const size_t texts = std::min<size_t>(word_at(data), size - at);
  const std::string t(reinterpret_cast<const char*>(data + at), texts);
  at += texts;
  const size_t records = std::min<size_t>(word_at(data + 2), size - at);
  const std::string r(reinterpret_cast<const char*>(data + at), records);
  at += records;
  const uint8_t group = data[4], initial = data[5];

  pc::ScriptedMachine m;
  put_file(m.path_on_c("XDAT115.TXT"), t);
  put_file(m.path_on_c("XDAT116.TXT"), r);
  for (; at + 1 < size; at += 2) m.push_key(word_at(data + at));
  uint8_t program_data[64] = {};
  try {
    run_program(m, [&](App& app) {
      load_basic_files(app);
      detect_video(app);
      install_handlers(app);
      app.forms.data_pointers[1] = DataBlock(program_data, sizeof program_data);
      run_menu(app, screen_pos(4, 14), screen_pos(9, 65), group, initial);
      const FormState& s = app.forms.form;
      check(s.current_field_number >= 1 && s.current_field_number <= s.field_count);
      check(!app.line_editor.choice_mode);
    });
  } catch (const pc::ScriptExhausted&) {
    // The keys ran out before the menu ended.
  }
  return 0;
}
