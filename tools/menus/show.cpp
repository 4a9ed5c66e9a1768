// Files 115 and 116 as the text that `menus build` reads back.
#include <cstring>
#include <memory>

#include "applib/9_forms/forms.h"
#include "platform/visible_text.h"
#include "tools/menus/menu_text.h"

namespace menus {

namespace {

std::string hex(uint8_t b) { return {pc::kHexDigits[b >> 4], pc::kHexDigits[b & 0x0F]}; }

// Each byte brings its own leading space, so a run goes straight behind a word or a count: bytes
// 04 and 10 give " 04 10", and an empty run adds nothing.
std::string hex_run(std::string_view bytes) {
  std::string s;
  for (char c : bytes) s += " " + hex(static_cast<uint8_t>(c));
  return s;
}

// Bytes that a terminal or an editor could take for controls are written
// as escapes.
std::string quoted(const char* label) {
  std::string s = "\"";
  for (const char* p = label; *p; ++p) {
    const uint8_t c = static_cast<uint8_t>(*p);
    // A quote inside the label must not look like the closing one, so A"B is written as "A\"B".
    // Escaped bytes have exactly two hex digits, which keeps a digit that follows in the label
    // apart from them.
    if (c == '"' || c == '\\')
      s += std::string("\\") + static_cast<char>(c);
    else if (c < 0x20 || c >= 0x7F)
      s += "\\x" + hex(c);
    else
      s += static_cast<char>(c);
  }
  return s + "\"";
}

// to_string takes the byte as an int, so 10 is written as the digits "10" and not as a line feed.
std::string n(uint8_t v) { return std::to_string(v); }

std::string field_line(const char* label, const FieldRecord& r) {
  std::string s = "  field " + quoted(label);
  s += " label " + n(r.label_row) + "," + n(r.label_col);
  s += " value " + n(r.value_row) + "," + n(r.value_col);
  s += " width " + n(r.input_width) + " link " + n(r.link) + " flags " + hex(r.flags) + " skip " + n(r.skip);
  s += " data " + n(r.data_offset) + " base " + n(r.data_base);
  s += " pre " + n(r.pre_entry_slot) + " accept " + n(r.accept_slot) + " display " + n(r.display_slot);
  // The keys stored: as many as the count says, and any beyond it that are set.
  int shown = std::min<int>(r.exit_key_count, kExitKeySlots);
  // The scan runs from the last slot down to the first set key beyond the count. With count 1 and
  // keys 13 00 27, shown becomes 3 and the line ends "exit 1 13 00 27"; the zero between is kept
  // so that 27 stays in its slot.
  for (int i = kExitKeySlots; i > shown; --i)
    if (r.exit_keys[i - 1] != 0) {
      shown = i;
      break;
    }
  s += " exit " + n(r.exit_key_count) +
       hex_run(std::string_view(reinterpret_cast<const char*>(r.exit_keys), static_cast<size_t>(shown)));
  return s + "\n";
}

// The last line takes what is left: 20 bytes at 16 a line give lines of 16 and 4. No bytes give no
// line.
void hex_lines(std::string& out, const char* word, std::string_view bytes, size_t per_line) {
  for (size_t at = 0; at < bytes.size(); at += per_line) out += word + hex_run(bytes.substr(at, per_line)) + "\n";
}

}  // namespace

pc::Result<std::unique_ptr<BasicFiles>> laid_out(const BasicFileBytes& files) {
  // Both sizes must be checked before the copies below, which go into areas of fixed size. A file
  // that fills its area exactly is accepted.
  if (files.texts.size() > kFieldTextArea)
    return pc::Failure{"XDAT115.TXT", "longer than " + std::to_string(kFieldTextArea) + " bytes"};
  if (files.records.size() > kFieldRecordArea)
    return pc::Failure{"XDAT116.TXT", "longer than " + std::to_string(kFieldRecordArea) + " bytes"};
  auto loaded = std::make_unique<BasicFiles>();
  std::memcpy(loaded->field_texts, files.texts.data(), files.texts.size());
  std::memcpy(reinterpret_cast<char*>(loaded->field_records), files.records.data(), files.records.size());
  // These casts lose nothing as long as both area limits fit in 16 bits; keep that in mind when
  // raising one.
  loaded->text_bytes = static_cast<uint16_t>(files.texts.size());
  loaded->record_bytes = static_cast<uint16_t>(files.records.size());
  if (const auto fault = lay_out_basic_files(*loaded))
    return pc::Failure{"XDAT" + std::to_string(fault->file_number) + ".TXT", fault->reason};
  return loaded;
}

pc::Result<std::string> show_menus(const BasicFileBytes& files) {
  const pc::Result<std::unique_ptr<BasicFiles>> laid = laid_out(files);
  if (!laid) return laid.failure();
  // The pointer is borrowed: laid owns the layout and must outlive its use here.
  const BasicFiles* const loaded = laid->get();

  std::string out;
  out += "# The menus of basic files XDAT115.TXT (labels) and XDAT116.TXT (records).\n";
  out += "# Each field: label and value positions as row,column; flags and exit keys in hex.\n";
  const std::string_view texts(files.texts), records(files.records);
  if (texts[0] != '<') out += "lead " + hex(static_cast<uint8_t>(texts[0])) + "\n";
  const std::string_view header = records.substr(0, sizeof(FieldRecord));
  // The comparison covers length as well as content, so only a full slot of zeros, which is the
  // default, goes without a line.
  if (header != std::string(sizeof(FieldRecord), '\0')) out += "header" + hex_run(header) + "\n";

  // The layout is known good: every text has its NUL, the end mark follows.
  size_t at = 1;
  // This count runs on across the groups and is not reset, because the records of all groups
  // follow one another in file 116.
  int field = 0;
  int group = 0;
  // Each group but the first opens with "<"; an empty group is kept, so
  // that the files come out of build as they went in.
  for (;;) {
    bool empty = true;
    std::string block;
    // For "<", "A", NUL, "B", NUL, "<", "C", NUL, 1A the walk reads A at 1 and B at 3, stops at 5,
    // then reads C at 6 and ends at 8: two groups, of two fields and one.
    while (texts[at] != '<' && texts[at] != '\x1A') {
      const char* label = files.texts.data() + at;
      // Record 0 is the header slot, so the first field has record 1.
      block += field_line(label, loaded->field_records[field + 1]);
      ++field;
      empty = false;
      at += std::strlen(label) + 1;
    }
    // The fields are gathered in block first, as only now is it known which heading they need. An
    // empty group uses up no number: full, empty, full gives group 1, group empty, group 2.
    out += empty ? "group empty\n" : "group " + std::to_string(++group) + "\n";
    out += block;
    if (texts[at] == '\x1A') break;
    ++at;
  }
  // With the end mark as the last byte, at + 1 equals the size; substr allows that and returns
  // nothing, so no line is written.
  hex_lines(out, "after-end", texts.substr(at + 1), 16);
  // The header slot counts too: 3 fields use 80 bytes. Of a 110-byte file 30 are left over, which
  // makes one spare-record of 20 and a record-tail of 10.
  const size_t used = sizeof(FieldRecord) * static_cast<size_t>(field + 1);
  if (records.size() > used) {
    const std::string_view rest = records.substr(used);
    const size_t whole = rest.size() / sizeof(FieldRecord) * sizeof(FieldRecord);
    hex_lines(out, "spare-record", rest.substr(0, whole), sizeof(FieldRecord));
    if (whole < rest.size()) out += "record-tail" + hex_run(rest.substr(whole)) + "\n";
  }
  return out;
}

}  // namespace menus
