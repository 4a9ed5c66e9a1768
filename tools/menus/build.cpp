// The text of `menus show` made into files 115 and 116 again, refused with
// its line and the reason where the files would break their limits or
// headscan could not show them sanely; a text without headscan's two menus
// is refused whole.
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "applib/9_forms/forms.h"
#include "platform/pc.h"
#include "platform/visible_text.h"
#include "tools/menus/menu_text.h"

namespace menus {

namespace {

struct Refused {
  std::string reason;
};

// A word of the text in a reason: its control bytes would reach the
// terminal.
std::string quoted(const std::string& t) { return "\"" + pc::visible_text(t) + "\""; }

std::vector<std::string> tokens_of(std::string_view line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    std::string t;
    if (line[i] == '"') {
      t += line[i++];
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        t += c;
        if (c == '\\' && i < line.size()) {
          t += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        }
      }
      if (!closed) throw Refused{"the label has no closing \""};
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) t += line[i++];
    }
    tokens.push_back(t);
  }
  return tokens;
}

int hex_digit(char c) {
  if (is_digit(static_cast<uint8_t>(c))) return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint8_t hex_byte(const std::string& t) {
  if (t.size() != 2 || hex_digit(t[0]) < 0 || hex_digit(t[1]) < 0)
    throw Refused{quoted(t) + " is not a byte in hex (two digits)"};
  return static_cast<uint8_t>(hex_digit(t[0]) * 16 + hex_digit(t[1]));
}

bool is_hex_byte(const std::string& t) { return t.size() == 2 && hex_digit(t[0]) >= 0 && hex_digit(t[1]) >= 0; }

uint8_t number(const std::string& t, const char* what) {
  if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos || std::stoi(t) > 255)
    throw Refused{std::string(what) + " must be a number 0-255, not " + quoted(t)};
  return static_cast<uint8_t>(std::stoi(t));
}

// A place on the 80 x 25 screen: anything beyond it would be drawn on
// another row, or nowhere.
std::pair<uint8_t, uint8_t> place(const std::string& t, const char* what) {
  const size_t comma = t.find(',');
  if (comma == std::string::npos) throw Refused{std::string(what) + " wants row,column, not " + quoted(t)};
  const uint8_t row = number(t.substr(0, comma), what), col = number(t.substr(comma + 1), what);
  if (row >= pc::kRows) throw Refused{std::string(what) + " row must be 0-24, not " + std::to_string(row)};
  if (col >= pc::kCols) throw Refused{std::string(what) + " column must be 0-79, not " + std::to_string(col)};
  return {row, col};
}

// The bytes the screen acts on instead of drawing them: the bell, the
// cursor moves, and the escape that starts a terminal's control sequence.
bool acted_on(char c) { return c == '\x07' || c == '\x08' || c == '\x0A' || c == '\x0D' || c == '\x1B'; }

std::string label_of(const std::string& t) {
  std::string s;
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] != '\\') {
      s += t[i];
      continue;
    }
    const char e = t[++i];
    if (e == '"' || e == '\\') {
      s += e;
    } else if (e == 'x' && i + 2 < t.size() && is_hex_byte(t.substr(i + 1, 2))) {
      s += static_cast<char>(hex_byte(t.substr(i + 1, 2)));
      i += 2;
    } else {
      throw Refused{"unknown escape \\" + pc::visible_text(std::string(1, e)) + " in the label"};
    }
  }
  if (s.find('\0') != std::string::npos) throw Refused{"a label cannot hold a NUL (\\x00)"};
  for (const char c : s)
    if (acted_on(c)) {
      throw Refused{"the label holds " + pc::visible_text(std::string(1, c)) + ", a control byte the screen acts on"};
    }
  if (!s.empty() && (s[0] == '<' || s[0] == '\x1A'))
    throw Refused{"a label cannot begin with < or \\x1A: either would end the group"};
  if (s.size() > kMaxTextChars)
    throw Refused{"the label has " + std::to_string(s.size()) + " characters, at most 255"};
  return s;
}

FieldRecord record_of(const std::vector<std::string>& t) {
  FieldRecord r{};
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string& word = t[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= t.size()) throw Refused{"\"" + word + "\" wants a value"};
      return t[++i];
    };
    if (word == "label") {
      std::tie(r.label_row, r.label_col) = place(value(), "label");
    } else if (word == "value") {
      std::tie(r.value_row, r.value_col) = place(value(), "value");
    } else if (word == "width") {
      r.input_width = number(value(), "width");
    } else if (word == "link") {
      r.link = number(value(), "link");
    } else if (word == "flags") {
      r.flags = hex_byte(value());
    } else if (word == "skip") {
      r.skip = number(value(), "skip");
    } else if (word == "data") {
      r.data_offset = number(value(), "data");
    } else if (word == "base") {
      r.data_base = number(value(), "base");
    } else if (word == "pre") {
      r.pre_entry_slot = number(value(), "pre");
    } else if (word == "accept") {
      r.accept_slot = number(value(), "accept");
    } else if (word == "display") {
      r.display_slot = number(value(), "display");
    } else if (word == "exit") {
      r.exit_key_count = number(value(), "exit");
      if (r.exit_key_count > kExitKeySlots)
        throw Refused{"the exit-key count is at most 6, not " + std::to_string(r.exit_key_count)};
      int k = 0;
      while (i + 1 < t.size() && is_hex_byte(t[i + 1])) {
        if (k == kExitKeySlots) throw Refused{"a field stores at most 6 exit keys"};
        r.exit_keys[k++] = hex_byte(t[++i]);
      }
    } else {
      throw Refused{"unknown word " + quoted(word)};
    }
  }
  return r;
}

std::string hex_bytes(const std::vector<std::string>& t) {
  std::string s;
  for (size_t i = 1; i < t.size(); ++i) s += static_cast<char>(hex_byte(t[i]));
  return s;
}

// What has been read so far, and what may still come.
struct Files {
  char lead = '<';
  std::string header = std::string(sizeof(FieldRecord), '\0');
  std::string groups;      // file 115 from byte 1 up to the end mark
  std::string fields;      // the records of the fields
  std::string after_end;
  std::string spare;       // records beyond the fields
  bool any_group = false;
  bool spare_started = false;
  bool tail_written = false;
  int groups_counted = 0;  // groups with a field
  int group_fields = 0;    // fields of the group being read

  size_t texts_size() const { return 1 + groups.size() + 1 + after_end.size(); }
  size_t records_size() const { return header.size() + fields.size() + spare.size(); }
};

void read_line(Files& f, const std::vector<std::string>& t) {
  const std::string& word = t[0];
  auto ends_fields = [&](const char* what) {
    if (f.spare_started) throw Refused{std::string(what) + " after the spare records"};
    if (!f.after_end.empty()) throw Refused{std::string(what) + " after the bytes behind the end mark"};
  };
  if (word == "lead" || word == "header") {
    if (f.any_group) throw Refused{"\"" + word + "\" must come before the first group"};
    if (word == "lead") {
      if (t.size() != 2) throw Refused{"lead wants one byte"};
      f.lead = static_cast<char>(hex_byte(t[1]));
    } else {
      if (t.size() > 1 + sizeof(FieldRecord)) throw Refused{"the header slot has 20 bytes"};
      f.header = hex_bytes(t);
    }
  } else if (word == "group") {
    ends_fields("a group");
    if (f.any_group) f.groups += '<';
    if (f.group_fields > 0) ++f.groups_counted;
    f.any_group = true;
    f.group_fields = 0;
    if (t.size() > 2) throw Refused{"group wants a number, \"empty\" or nothing"};
    if (t.size() == 2 && t[1] != "empty") {
      const int expected = f.groups_counted + 1;
      if (number(t[1], "group") != expected)
        throw Refused{"this is group " + std::to_string(expected) + " of the files, not " + t[1]};
    }
  } else if (word == "field") {
    ends_fields("a field");
    if (!f.any_group) throw Refused{"a field before the first group"};
    if (t.size() < 2 || t[1].empty() || t[1][0] != '"') throw Refused{"a field begins with its label in quotes"};
    if (f.header.size() < sizeof(FieldRecord)) throw Refused{"fields want the whole header slot before them"};
    if (f.group_fields == kMaxGroupFields) throw Refused{"a group has at most 255 fields"};
    const std::string label = label_of(t[1]);
    const FieldRecord r = record_of(t);
    f.groups += label;
    f.groups += '\0';
    f.fields.append(reinterpret_cast<const char*>(&r), sizeof r);
    ++f.group_fields;
  } else if (word == "after-end") {
    if (!f.any_group) throw Refused{"after-end before the first group"};
    f.after_end += hex_bytes(t);
  } else if (word == "spare-record") {
    if (f.tail_written) throw Refused{"a spare record after the record tail"};
    if (f.header.size() < sizeof(FieldRecord)) throw Refused{"spare records want the whole header slot"};
    if (t.size() != 1 + sizeof(FieldRecord)) throw Refused{"a spare record has 20 bytes"};
    f.spare_started = true;
    f.spare += hex_bytes(t);
  } else if (word == "record-tail") {
    if (f.tail_written) throw Refused{"a second record tail"};
    if (f.header.size() < sizeof(FieldRecord)) throw Refused{"a record tail wants the whole header slot"};
    if (t.size() < 2 || t.size() > sizeof(FieldRecord)) throw Refused{"a record tail has 1 to 19 bytes"};
    f.spare_started = f.tail_written = true;
    f.spare += hex_bytes(t);
  } else {
    throw Refused{"unknown line " + quoted(word)};
  }
  if (f.texts_size() > kFieldTextArea)
    throw Refused{"XDAT115.TXT would be longer than " + std::to_string(kFieldTextArea) + " bytes"};
  if (f.records_size() > kFieldRecordArea)
    throw Refused{"XDAT116.TXT would be longer than " + std::to_string(kFieldRecordArea) + " bytes"};
}

}  // namespace

BuildResult build_menus(std::string_view text) {
  BuildResult result;
  Files f;
  int line_number = 0;
  try {
    for (size_t at = 0; at <= text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      ++line_number;
      const std::vector<std::string> t = tokens_of(text.substr(at, end - at));
      if (!t.empty()) read_line(f, t);
      at = end + 1;
    }
  } catch (const Refused& r) {
    result.line = line_number;
    result.error = r.reason;
    return result;
  }
  result.files.texts = f.lead + f.groups + '\x1A' + f.after_end;
  result.files.records = f.header + f.fields + f.spare;

  // What the engine checks at load must hold of what was made.
  auto check = std::make_unique<BasicFiles>();
  std::memcpy(check->field_texts, result.files.texts.data(), result.files.texts.size());
  std::memcpy(reinterpret_cast<char*>(check->field_records), result.files.records.data(),
              result.files.records.size());
  check->text_bytes = static_cast<uint16_t>(result.files.texts.size());
  check->record_bytes = static_cast<uint16_t>(result.files.records.size());
  if (const auto fault = lay_out_basic_files(*check)) {
    result.line = line_number;
    result.error = "XDAT" + std::to_string(fault->file_number) + ".TXT: " + fault->reason;
    result.files = {};
    return result;
  }
  // headscan stops at once without its two menus. Only a group with a
  // field counts.
  for (const auto& [group, menu] : {std::pair{kHomeMenuGroup, "home"}, std::pair{kScanMenuGroup, "scan"}})
    if (check->group_count < group) {
      result.error = "no group " + std::to_string(group) + ": headscan's " + menu + " menu is group " +
                     std::to_string(group) + " of the files";
      result.files = {};
      return result;
    }
  result.ok = true;
  return result;
}

}  // namespace menus
