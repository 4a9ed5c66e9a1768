// The basic files: both read whole at start-up, then walked once to find
// their groups and texts, so that no later walk can run off the loaded
// bytes.
#include "applib/9_forms/forms.h"

#include <algorithm>
#include <cstring>

#include "platform/pc.h"

namespace {

BasicFileFault fault(uint8_t file, std::string reason) { return {file, std::move(reason)}; }

// Where the basic files were looked for and where samples are, for the
// note after a stop: what the screen cannot say.
std::string where_basic_files_belong(App& app) {
  const std::string path = app.pc.files().host_path(app.files.name_buffer).value_or("");
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  return "the basic files XDAT115.TXT and XDAT116.TXT belong in drive C, " + dir +
         " (DRIVE_C, or the current directory); sample basic files: ./demo.sh headscan in the sources, or the "
         "examples named in headscan(1)";
}

[[noreturn]] void missing_stop(App& app, uint8_t number) {
  note_end(app, "Basic File Missing " + std::to_string(number) + ": " + file_for_note(app, app.files.name_buffer) +
                    ": no such file; " + where_basic_files_belong(app));
  fatal_stop_saying(app, "Basic File Missing ", number);
}

[[noreturn]] void damaged_stop(App& app, const BasicFileFault& f) {
  numbered_name(app, f.file_number);
  note_end(app, "Basic File Damaged " + std::to_string(f.file_number) + ": " +
                    file_for_note(app, app.files.name_buffer) + ": " + f.reason +
                    "; menus show and menus build show the basic files as text and make them again (menus(1))");
  fatal_stop_saying(app, "Basic File Damaged ", f.file_number, f.reason.c_str());
}

// Reads the whole file into its area. What was really read counts: one
// byte asked for beyond the area tells a file that is too long, whatever
// its length modulo 64 KB, and a file that grows meanwhile cannot spill.
uint16_t load_one(App& app, uint8_t number, uint8_t* area, uint16_t room) {
  const std::optional<uint16_t> opened = open_numbered(app, number);
  if (!opened) missing_stop(app, number);
  const uint16_t handle = *opened;
  const uint16_t loaded = read_file(app, handle, area, room);
  uint8_t beyond = 0;
  const uint16_t more = read_file(app, handle, &beyond, 1);
  close_file(app, handle);
  if (more != 0) damaged_stop(app, fault(number, "Longer than " + std::to_string(room) + " bytes"));
  return loaded;
}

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

void load_basic_files(App& app) {
  BasicFiles& f = app.forms.basic_files;
  f.text_bytes = load_one(app, kFieldTextFile, reinterpret_cast<uint8_t*>(f.field_texts), kFieldTextArea);
  f.record_bytes =
      load_one(app, kFieldRecordFile, reinterpret_cast<uint8_t*>(f.field_records), kFieldRecordArea);
  if (const auto wrong = lay_out_basic_files(f)) damaged_stop(app, *wrong);
}
