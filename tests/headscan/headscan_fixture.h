// The heading printer run whole on the scripted machine, with small basic
// files of its two menus on drive C beside the documents.
#pragma once

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "applib/app.h"
#include "headscan/headscan.h"
#include "platform/scan_codes.h"
#include "platform/scripted.h"
#include "tests/applib/9_forms/forms_fixture.h"
#include "tests/key_wait.h"
#include "tests/test_files.h"

namespace headscan_test {

namespace keys = pc::keys;

const std::string kEsc = "\x1B";
const std::string kNameTop = "\r\n" + kEsc + "&a20C";  // line 2, column 20
const std::string kColumn5 = kEsc + "&a5C";
const std::string kNoHeadings = "\r\n" + kColumn5 + "No Headings\f";

inline FieldRecord menu_field(uint8_t row, uint8_t value_col, uint8_t width, uint8_t accept,
                              uint8_t pre_entry) {
  FieldRecord r{};
  r.label_row = r.value_row = row;
  r.label_col = 16;
  r.value_col = value_col;
  r.input_width = width;
  r.accept_slot = accept;
  r.pre_entry_slot = pre_entry;
  r.exit_key_count = 1;
  r.exit_keys[0] = 0x1B;  // Esc leaves from every field
  return r;
}

// Groups 1 and 2 are the office application's and unused here. Home menu:
// 1 Scan (ENTER chooses), 2 Document (a name), 3 Leave (any typed text
// ends the menu through slot 1). Scan menu: 1 Count, 2 Document.
inline BasicFileBytes sample_menus() {
  const TestGroup other = {{"Other", field_at(1, 1)}};
  const TestGroup home = {{"Scan Directory", menu_field(5, 16, 2, 1, 2)},
                          {"Print Document:", menu_field(6, 32, 14, 3, 4)},
                          {"Leave:", menu_field(7, 32, 4, 1, 0)}};
  const TestGroup scan = {{"Number of Files:", menu_field(5, 33, 7, 1, 0)},
                          {"Print Document:", menu_field(6, 32, 14, 3, 4)}};
  return basic_file_bytes({other, other, home, scan});
}

struct Program {
  pc::ScriptedMachine m;
  std::vector<Wait> waits;

  // drives: letter -> directory, beside drive C.
  explicit Program(bool with_menus = true, std::vector<std::pair<char, std::string>> drives = {})
      : m(std::move(drives)) {
    m.on_key_wait = [this](pc::ScriptedMachine& mm) { waits.emplace_back(mm); };
    if (!with_menus) return;
    const BasicFileBytes b = sample_menus();
    put_file(m.path_on_c("XDAT115.TXT"), b.texts);
    put_file(m.path_on_c("XDAT116.TXT"), b.records);
  }
  void doc(const std::string& name, const std::string& text) { put_file(m.path_on_c(name), text); }
  void keys(std::initializer_list<uint16_t> k) { m.push_keys(k); }
  void type(const std::string& s) { m.push_text(s); }
  int run() { return run_program(m, headscan_main).exit_code; }
  std::string printed() const { return std::string(m.printed().begin(), m.printed().end()); }
  const Wait& last() const { return waits.back(); }
};

}  // namespace headscan_test
