// The typed calls the programs and the library's own loads make: the
// dispatcher's requests by name, and the DOS calls whose failure a program
// deals with itself.
#include "applib/8_files/files.h"

#include "platform/pc.h"

namespace {

// Exactly one half is filled: a handle with the error left at kErrNone, or an error without a
// handle.
Opened opened(const pc::DosResult& r) {
  if (!r.ok()) return {.error = r.error};
  return {.handle = static_cast<uint16_t>(r.value)};
}

// Changes only the letter. It must come before the request, which builds the rest of the name
// behind it.
void choose_drive(FilesLevel& app, char drive) { app.files.name_buffer[0] = drive; }

}  // namespace

// The result points into name_buffer: number 7 on drive 'A' gives "A:XDAT7.TXT" until the next
// numbered request overwrites it. No file is touched.
const char* numbered_name(FilesLevel& app, uint8_t number, char drive) {
  choose_drive(app, drive);
  return file_service(app, FileRequest::MakeName, {.number = number}).name;
}

std::optional<uint16_t> open_numbered(FilesLevel& app, uint8_t number, char drive) {
  choose_drive(app, drive);
  const FileResult r = file_service(app, FileRequest::OpenNumbered, {.number = number});
  // Nothing means only that the file was not found; other failures have already ended the program
  // inside the dispatcher.
  if (r.failed) return std::nullopt;
  return r.handle;
}

uint16_t create_numbered(FilesLevel& app, uint8_t number, char drive) {
  choose_drive(app, drive);
  return file_service(app, FileRequest::CreateNumbered, {.number = number}).handle;
}

// This moves the file's position to its end. A read_file straight after it would start there,
// while read_at sets its own position.
uint64_t file_length(FilesLevel& app, uint16_t handle) {
  return file_service(app, FileRequest::SeekEnd, {.handle = handle}).position;
}

uint16_t append_to_file(FilesLevel& app, uint16_t handle, const uint8_t* bytes, uint16_t count) {
  // The dispatcher's buffer is not written by a write.
  return file_service(app, FileRequest::Append,
                      {.handle = handle, .buffer = const_cast<uint8_t*>(bytes), .count = count})
      .count;
}

// There is no result to test, since a failed close does not return.
void close_file(FilesLevel& app, uint16_t handle) { file_service(app, FileRequest::Close, {.handle = handle}); }

// Reads on from the current position: after read_at has taken 512 bytes at 1,024, the next byte is
// at 1,536.
uint16_t read_file(FilesLevel& app, uint16_t handle, uint8_t* buffer, uint16_t count) {
  return file_service(app, FileRequest::Read, {.handle = handle, .buffer = buffer, .count = count}).count;
}

uint16_t read_at(FilesLevel& app, uint16_t handle, uint64_t offset, uint8_t* buffer, uint16_t count) {
  // The designated fields must keep the order in which FileArgs declares them, or this does not
  // compile.
  return file_service(app, FileRequest::ReadAt, {.handle = handle, .offset = offset, .buffer = buffer, .count = count})
      .count;
}

uint16_t write_at(FilesLevel& app, uint16_t handle, uint64_t offset, const uint8_t* buffer, uint16_t count) {
  // As for Append: the buffer is not written.
  return file_service(app, FileRequest::WriteAt,
                      {.handle = handle, .offset = offset, .buffer = const_cast<uint8_t*>(buffer), .count = count})
      .count;
}

// Goes past the dispatcher and its check, so a failure leaves no note and a missing file is told
// from other errors by the code in Opened.
Opened try_open(FilesLevel& app, const char* name) {
  return opened(app.pc.files().open(name, pc::kAccessReadWrite));
}

Opened try_open_found(FilesLevel& app) { return opened(app.pc.files().open_found(pc::kAccessReadWrite)); }

bool same_file(FilesLevel& app, uint16_t handle, const char* name) {
  return app.pc.files().same_file(handle, name);
}

pc::FindData* get_dta(FilesLevel& app) { return app.pc.files().get_dta(); }
void set_dta(FilesLevel& app, pc::FindData* dta) { app.pc.files().set_dta(dta); }

bool find_first(FilesLevel& app, const char* pattern, uint16_t attribute_mask) {
  // The end of the matches and a real error both come back as false; the error code is dropped.
  return app.pc.files().find_first(pattern, attribute_mask).ok();
}

// Goes on with the search that find_first began, so that call has to come first.
bool find_next(FilesLevel& app) { return app.pc.files().find_next().ok(); }
