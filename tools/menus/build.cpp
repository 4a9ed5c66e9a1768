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
#include "platform/ascii.h"
#include "platform/pc.h"
#include "platform/visible_text.h"
#include "tools/menus/menu_text.h"

namespace menus {

namespace {

using pc::Done;
using pc::Failure;
using pc::Result;

// A word of the text in a reason: its control bytes would reach the
// terminal.
std::string quoted(const std::string& t) { return "\"" + pc::visible_text(t) + "\""; }

// Splits a line at white space. A label stays one token with its quotes and escapes, which lets
// read_field tell it from a bare word and leaves the decoding to label_of. A token that starts
// with # ends the line, while a # inside a label or a word is kept.
Result<std::vector<std::string>> tokens_of(std::string_view line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    // A carriage return counts as white space, so lines that end in CR LF read the same. The cast
    // is needed because isspace is undefined for negative values, which high bytes would be where
    // char is signed.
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
        // A backslash takes the next character with it, so an escaped quote does not close the
        // label: "a\"b" is one token that ends at its third quote.
        if (c == '\\' && i < line.size()) {
          t += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        }
      }
      if (!closed) return Failure{"the label has no closing \""};
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) t += line[i++];
    }
    tokens.push_back(t);
  }
  return tokens;
}

// The value of a hex digit in either case, or -1 for another character: 'b' and 'B' both give 11.
int hex_digit(char c) {
  if (pc::is_digit(static_cast<uint8_t>(c))) return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_hex_byte(const std::string& t) { return t.size() == 2 && hex_digit(t[0]) >= 0 && hex_digit(t[1]) >= 0; }

// Exactly two digits: 1B gives 1 * 16 + 11 = 27, while 7 and 007 are refused.
Result<uint8_t> hex_byte(const std::string& t) {
  if (!is_hex_byte(t)) return Failure{quoted(t) + " is not a byte in hex (two digits)"};
  return static_cast<uint8_t>(hex_digit(t[0]) * 16 + hex_digit(t[1]));
}

Result<uint8_t> number(const std::string& t, const char* what) {
  // The order of the tests matters. std::stoi throws on a text without digits or a number too
  // large for int, and the tests before it rule out both. 256 passes them and is refused by the
  // last.
  if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos || std::stoi(t) > 255)
    return Failure{std::string(what) + " must be a number 0-255, not " + quoted(t)};
  return static_cast<uint8_t>(std::stoi(t));
}

// A place on the 80 x 25 screen: anything beyond it would be drawn on
// another row, or nowhere.
Result<std::pair<uint8_t, uint8_t>> place(const std::string& t, const char* what) {
  // Splits at the first comma, so in 5,1,6 the column is "1,6", which number refuses, as it does
  // the empty column of "5,".
  const size_t comma = t.find(',');
  if (comma == std::string::npos) return Failure{std::string(what) + " wants row,column, not " + quoted(t)};
  const Result<uint8_t> row = number(t.substr(0, comma), what);
  if (!row) return row.failure();
  const Result<uint8_t> col = number(t.substr(comma + 1), what);
  if (!col) return col.failure();
  if (*row >= pc::kRows) return Failure{std::string(what) + " row must be 0-24, not " + std::to_string(*row)};
  if (*col >= pc::kCols) return Failure{std::string(what) + " column must be 0-79, not " + std::to_string(*col)};
  return std::pair{*row, *col};
}

// The bytes the screen acts on instead of drawing them: the bell, the
// cursor moves, and the escape that starts a terminal's control sequence.
bool acted_on(char c) { return c == '\x07' || c == '\x08' || c == '\x0A' || c == '\x0D' || c == '\x1B'; }

// Decodes a label token, which must come from tokens_of: a quote at both ends and no lone
// backslash before the last one. The checks run on the decoded bytes, so an escape cannot bring in
// what a raw byte may not.
Result<std::string> label_of(const std::string& t) {
  std::string s;
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] != '\\') {
      s += t[i];
      continue;
    }
    // Stays inside the quotes, since tokens_of took each backslash together with the character
    // behind it.
    const char e = t[++i];
    if (e == '"' || e == '\\') {
      s += e;
    } else if (e == 'x' && i + 2 < t.size() && is_hex_byte(t.substr(i + 1, 2))) {
      s += static_cast<char>(*hex_byte(t.substr(i + 1, 2)));
      // Steps from the x to the second digit; the loop then moves on to the character behind it.
      i += 2;
    } else {
      return Failure{"unknown escape \\" + pc::visible_text(std::string(1, e)) + " in the label"};
    }
  }
  // A NUL ends a text in file 115, so one inside a label would make two texts with a single record
  // between them.
  if (s.find('\0') != std::string::npos) return Failure{"a label cannot hold a NUL (\\x00)"};
  for (const char c : s)
    if (acted_on(c)) {
      return Failure{"the label holds " + pc::visible_text(std::string(1, c)) + ", a control byte the screen acts on"};
    }
  if (!s.empty() && (s[0] == '<' || s[0] == '\x1A'))
    return Failure{"a label cannot begin with < or \\x1A: either would end the group"};
  // Counts decoded bytes: \x41 is four characters in the text but one here.
  if (s.size() > kMaxTextChars)
    return Failure{"the label has " + std::to_string(s.size()) + " characters, at most 255"};
  return s;
}

// The numbers a field's words set, each a byte of its record.
struct NumberWord {
  const char* word;
  // The member that the word sets, so that record_of needs one branch for all of these words.
  uint8_t FieldRecord::*field;
};
constexpr NumberWord kNumberWords[] = {
    {"width", &FieldRecord::input_width}, {"link", &FieldRecord::link},
    {"skip", &FieldRecord::skip},         {"data", &FieldRecord::data_offset},
    {"base", &FieldRecord::data_base},    {"pre", &FieldRecord::pre_entry_slot},
    {"accept", &FieldRecord::accept_slot}, {"display", &FieldRecord::display_slot},
};

// Reads the pairs of word and value behind the label, in any order. Bytes that no word sets stay
// zero, and a number word given twice keeps its last value.
Result<FieldRecord> record_of(const std::vector<std::string>& t) {
  FieldRecord r{};
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string& word = t[i];
    const NumberWord* number_word = nullptr;
    for (const NumberWord& n : kNumberWords) {
      if (word == n.word) number_word = &n;
    }
    // Comes before the test for a missing value, so a misspelt word at the end of a line is
    // reported as unknown.
    if (!number_word && word != "label" && word != "value" && word != "flags" && word != "exit")
      return Failure{"unknown word " + quoted(word)};
    if (i + 1 >= t.size()) return Failure{"\"" + word + "\" wants a value"};
    const std::string& value = t[++i];
    if (number_word) {
      const Result<uint8_t> n = number(value, number_word->word);
      if (!n) return n.failure();
      r.*(number_word->field) = *n;
    } else if (word == "label" || word == "value") {
      const Result<std::pair<uint8_t, uint8_t>> at = place(value, word.c_str());
      if (!at) return at.failure();
      if (word == "label") {
        std::tie(r.label_row, r.label_col) = *at;
      } else {
        std::tie(r.value_row, r.value_col) = *at;
      }
    } else if (word == "flags") {
      const Result<uint8_t> flags = hex_byte(value);
      if (!flags) return flags.failure();
      r.flags = *flags;
    } else {
      const Result<uint8_t> count = number(value, "exit");
      if (!count) return count.failure();
      // The count is stored as written and not derived from the keys that follow. "exit 2 1B 00 00
      // 00 71" gives a count of 2 and still fills slot 4, which a file with keys beyond its count
      // needs to come back unchanged.
      r.exit_key_count = *count;
      if (r.exit_key_count > kExitKeySlots)
        return Failure{"the exit-key count is at most 6, not " + std::to_string(r.exit_key_count)};
      int k = 0;
      // The keys end at the first token that is not two hex digits. The words known above are all
      // longer than two letters; a new one such as "ad" would be taken for a key here.
      while (i + 1 < t.size() && is_hex_byte(t[i + 1])) {
        if (k == kExitKeySlots) return Failure{"a field stores at most 6 exit keys"};
        r.exit_keys[k++] = *hex_byte(t[++i]);
      }
    }
  }
  return r;
}

// Starts behind the word at t[0]. A line with the word alone gives an empty string, which is how
// "header" can describe a file 116 without any bytes.
Result<std::string> hex_bytes(const std::vector<std::string>& t) {
  std::string s;
  for (size_t i = 1; i < t.size(); ++i) {
    const Result<uint8_t> b = hex_byte(t[i]);
    if (!b) return b.failure();
    s += static_cast<char>(*b);
  }
  return s;
}

// What has been read so far, and what may still come.
struct Files {
  // Byte 0 of file 115. It stands in the place of the first group's <, and a text without a "lead"
  // line gets the usual one.
  char lead = '<';
  std::string header = std::string(sizeof(FieldRecord), '\0');
  std::string groups;      // file 115 from byte 1 up to the end mark
  std::string fields;      // the records of the fields
  std::string after_end;
  std::string spare;       // records beyond the fields
  bool any_group = false;
  // Set by a record tail as well as by a spare record. From then on no group or field may follow,
  // because its record would belong before these bytes.
  bool spare_started = false;
  bool tail_written = false;
  // The group being read is not in this number yet; read_group adds it when the next group line
  // comes.
  int groups_counted = 0;  // groups with a field
  int group_fields = 0;    // fields of the group being read

  // The two ones are the lead byte and the end mark.
  size_t texts_size() const { return 1 + groups.size() + 1 + after_end.size(); }
  size_t records_size() const { return header.size() + fields.size() + spare.size(); }
};

// A text's line for a field: its label and its record.
Done read_field(Files& f, const std::vector<std::string>& t) {
  if (!f.any_group) return Failure{"a field before the first group"};
  if (t.size() < 2 || t[1].empty() || t[1][0] != '"') return Failure{"a field begins with its label in quotes"};
  // The first record starts at byte 20 of file 116. A shorter header would shift every record
  // behind it.
  if (f.header.size() < sizeof(FieldRecord)) return Failure{"fields want the whole header slot before them"};
  if (f.group_fields == kMaxGroupFields) return Failure{"a group has at most 255 fields"};
  // Label and record are both read before either is stored, so texts and records stay in step, one
  // record per text.
  const Result<std::string> label = label_of(t[1]);
  if (!label) return label.failure();
  const Result<FieldRecord> r = record_of(t);
  if (!r) return r.failure();
  f.groups += *label;
  f.groups += '\0';
  f.fields.append(reinterpret_cast<const char*>(&*r), sizeof *r);
  ++f.group_fields;
  return {};
}

Done read_group(Files& f, const std::vector<std::string>& t) {
  // Only the second group and later ones write their <; the first has the lead byte instead.
  if (f.any_group) f.groups += '<';
  // Closes the group before this line. One without fields is not counted.
  if (f.group_fields > 0) ++f.groups_counted;
  f.any_group = true;
  f.group_fields = 0;
  if (t.size() > 2) return Failure{"group wants a number, \"empty\" or nothing"};
  if (t.size() == 2 && t[1] != "empty") {
    // The number is only a check on the text and is not stored. After group 1 with a field and
    // then an empty group, groups_counted is 1, so the next group has to be 2.
    const int expected = f.groups_counted + 1;
    const Result<uint8_t> n = number(t[1], "group");
    if (!n) return n.failure();
    if (*n != expected) return Failure{"this is group " + std::to_string(expected) + " of the files, not " + t[1]};
  }
  return {};
}

// Appends the line's bytes in hex to `to`.
Done append_hex(std::string& to, const std::vector<std::string>& t) {
  const Result<std::string> bytes = hex_bytes(t);
  if (!bytes) return bytes.failure();
  to += *bytes;
  return {};
}

// Handles one line by its first word; t must not be empty. The checks keep the lines in the order
// of the bytes in the files, since most lines only append.
Done read_words(Files& f, const std::vector<std::string>& t) {
  const std::string& word = t[0];
  const auto fields_ended = [&](const char* what) -> Done {
    if (f.spare_started) return Failure{std::string(what) + " after the spare records"};
    if (!f.after_end.empty()) return Failure{std::string(what) + " after the bytes behind the end mark"};
    return {};
  };
  if (word == "lead" || word == "header") {
    if (f.any_group) return Failure{"\"" + word + "\" must come before the first group"};
    if (word == "header") {
      if (t.size() > 1 + sizeof(FieldRecord)) return Failure{"the header slot has 20 bytes"};
      // The bytes given replace the 20 zeros of the default. Fewer than 20 are accepted here, but
      // then fields, spare records and a tail are refused.
      f.header.clear();
      return append_hex(f.header, t);
    }
    if (t.size() != 2) return Failure{"lead wants one byte"};
    const Result<uint8_t> lead = hex_byte(t[1]);
    if (!lead) return lead.failure();
    f.lead = static_cast<char>(*lead);
    return {};
  }
  if (word == "group" || word == "field") {
    if (const Done ended = fields_ended(word == "group" ? "a group" : "a field"); !ended) return ended;
    return word == "group" ? read_group(f, t) : read_field(f, t);
  }
  if (word == "after-end") {
    if (!f.any_group) return Failure{"after-end before the first group"};
    return append_hex(f.after_end, t);
  }
  if (word == "spare-record") {
    if (f.tail_written) return Failure{"a spare record after the record tail"};
    if (f.header.size() < sizeof(FieldRecord)) return Failure{"spare records want the whole header slot"};
    if (t.size() != 1 + sizeof(FieldRecord)) return Failure{"a spare record has 20 bytes"};
    f.spare_started = true;
    return append_hex(f.spare, t);
  }
  if (word == "record-tail") {
    if (f.tail_written) return Failure{"a second record tail"};
    if (f.header.size() < sizeof(FieldRecord)) return Failure{"a record tail wants the whole header slot"};
    // The word itself is one of the tokens, so 20 tokens are 19 bytes. With 20 bytes it would be a
    // whole spare record.
    if (t.size() < 2 || t.size() > sizeof(FieldRecord)) return Failure{"a record tail has 1 to 19 bytes"};
    f.spare_started = f.tail_written = true;
    return append_hex(f.spare, t);
  }
  return Failure{"unknown line " + quoted(word)};
}

Done read_line(Files& f, std::string_view line) {
  const Result<std::vector<std::string>> t = tokens_of(line);
  if (!t) return t.failure();
  // A blank line or one with only a comment; read_words could not take t[0] from it.
  if (t->empty()) return {};
  if (const Done read = read_words(f, *t); !read) return read;
  // Measured after each line, so the refusal names the line that went over. A file of exactly the
  // limit passes.
  if (f.texts_size() > kFieldTextArea)
    return Failure{"XDAT115.TXT would be longer than " + std::to_string(kFieldTextArea) + " bytes"};
  if (f.records_size() > kFieldRecordArea)
    return Failure{"XDAT116.TXT would be longer than " + std::to_string(kFieldRecordArea) + " bytes"};
  return {};
}

}  // namespace

Result<BasicFileBytes, TextRefusal> build_menus(std::string_view text) {
  Files f;
  int line_number = 0;
  // With <=, an empty text still has one line, and a text that ends in a line feed has an empty
  // last one, which changes nothing. At the end of the text, end + 1 goes past the size and stops
  // the loop.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    ++line_number;
    if (const Done read = read_line(f, text.substr(at, end - at)); !read)
      return TextRefusal{line_number, read.failure().what};
    at = end + 1;
  }
  // The order of the parts is the layout of the two files. The end mark is written here and
  // nowhere else.
  BasicFileBytes files{f.lead + f.groups + '\x1A' + f.after_end, f.header + f.fields + f.spare};

  // What the engine checks at load must hold of what was made.
  const pc::Result<std::unique_ptr<BasicFiles>> check = laid_out(files);
  // This check is about the whole files, so the line given is the last one read.
  if (!check) return TextRefusal{line_number, check.failure().text()};
  // headscan stops at once without its two menus. Only a group with a
  // field counts.
  for (const auto& [group, menu] : {std::pair{kHomeMenuGroup, "home"}, std::pair{kScanMenuGroup, "scan"}})
    if ((*check)->group_count < group) {
      return TextRefusal{0, "no group " + std::to_string(group) + ": headscan's " + menu + " menu is group " +
                                std::to_string(group) + " of the files"};
    }
  return files;
}

}  // namespace menus
