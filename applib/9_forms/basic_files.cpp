// The basic files: both read whole at start-up, then laid out
// (basic_file_layout.cpp), or the stop that names what is wrong.
#include "applib/9_forms/forms.h"

#include <string>

#include "platform/pc.h"

namespace {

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
  if (more != 0) damaged_stop(app, {number, "Longer than " + std::to_string(room) + " bytes"});
  return loaded;
}

}  // namespace

void load_basic_files(App& app) {
  BasicFiles& f = app.forms.basic_files;
  f.text_bytes = load_one(app, kFieldTextFile, reinterpret_cast<uint8_t*>(f.field_texts), kFieldTextArea);
  f.record_bytes =
      load_one(app, kFieldRecordFile, reinterpret_cast<uint8_t*>(f.field_records), kFieldRecordArea);
  if (const auto wrong = lay_out_basic_files(f)) damaged_stop(app, *wrong);
}
