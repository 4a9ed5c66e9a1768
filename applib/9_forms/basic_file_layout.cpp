// The basic files as loaded, walked once to find their groups and texts,
// so that no later walk can run off the loaded bytes. Pure: the menus tool
// checks its files with it too, and links nothing else of the library.
#include "applib/9_forms/forms.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

BasicFileFault fault(uint8_t file, std::string reason) { return {file, std::move(reason)}; }

}  // namespace

std::optional<BasicFileFault> lay_out_basic_files(BasicFiles& f) {
  f.group_count = 0;
  f.field_total = 0;
  const char* texts = f.field_texts;
  const int length = std::min<int>(f.text_bytes, kFieldTextArea);
  FieldGroup group{0, 0};
  int texts_seen = 0;  // beyond kMaxFields no file 116 can hold their records
  // Only a group that holds a text is counted.
  auto end_group = [&] {
    if (group.field_count > 0 && f.group_count < kMaxFields) f.groups[f.group_count++] = group;
    group = {f.field_total, 0};
  };
  int at = 1;  // byte 0 opens group 1 and is not examined
  for (;;) {
    if (at >= length) return fault(kFieldTextFile, "No end mark (1Ah) after the last text");
    const uint8_t b = static_cast<uint8_t>(texts[at]);
    if (b == kGroupMarker || b == kTextsEnd) {
      end_group();
      if (b == kTextsEnd) break;
      ++at;
      continue;
    }
    const int limit = std::min(length, at + kMaxTextChars + 1);
    const void* nul = std::memchr(texts + at, 0, static_cast<size_t>(limit - at));
    if (nul == nullptr) {
      if (limit == length) return fault(kFieldTextFile, "No end mark (1Ah) after the last text");
      return fault(kFieldTextFile, "Text over 255 characters at byte " + std::to_string(at));
    }
    if (group.field_count == kMaxGroupFields)
      return fault(kFieldTextFile, "Group " + std::to_string(f.group_count + 1) + " has over 255 fields");
    ++texts_seen;
    if (f.field_total < kMaxFields) f.text_offsets[f.field_total++] = static_cast<uint16_t>(at);
    ++group.field_count;
    at = static_cast<int>(static_cast<const char*>(nul) - texts) + 1;
  }
  // Whole records only; the header slot is not one.
  const int record_bytes = std::min<int>(f.record_bytes, kFieldRecordArea);
  const int records = record_bytes < static_cast<int>(sizeof(FieldRecord))
                          ? 0
                          : record_bytes / static_cast<int>(sizeof(FieldRecord)) - 1;
  if (records < texts_seen)
    return fault(kFieldRecordFile, "Records for " + std::to_string(records) + " of " +
                                       std::to_string(texts_seen) + " texts in 115");
  return std::nullopt;
}
