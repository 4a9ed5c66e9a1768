// The one file dispatcher: numbered file names, the DOS calls behind each
// request, and the disk-error stop that every unexpected failure ends in.
#include "applib/8_files/files.h"

#include <iterator>

#include "platform/pc.h"

namespace {

// The origin codes of DOS call 42h. Code 1, from the current position, has no use here, because
// each positioned request names its place from one end of the file.
constexpr uint8_t kFromStart = 0;
constexpr uint8_t kFromEnd = 2;

// What a call was doing, for the note of its failure: an operation on a
// file named, or on the file open on a handle.
struct Doing {
  // The operation stands between "cannot " and the file in the note, so "write to" and "move in"
  // carry their preposition. A null name means the file is looked up by handle.
  const char* operation;
  const char* name = nullptr;
  uint16_t handle = 0;
};

// When no path is known for the handle, the handle's number stands in, as in "Disk Routine Error:
// cannot close handle 7: " followed by the error's text.
std::string disk_error_note(FilesLevel& app, pc::DosError error, const Doing& doing) {
  const std::string file = doing.name ? file_for_note(app, doing.name)
                                      : app.pc.files().open_file_path(doing.handle).value_or(
                                            "handle " + std::to_string(doing.handle));
  return std::string("Disk Routine Error: cannot ") + doing.operation + " " + file + ": " + pc::dos_error_text(error);
}

// Any failure of a DOS call here ends the program.
pc::DosResult checked(FilesLevel& app, pc::DosResult r, const Doing& doing) {
  if (!r.ok()) {
    // The note has to be made first, since disk_error_stop does not return. For the same reason a
    // result that leaves this function is ok, and callers take its value untested.
    note_end(app, disk_error_note(app, r.error, doing));
    disk_error_stop(app);
  }
  return r;
}

// --- plain steps ---

const char* make_name(FilesLevel& app, uint8_t n) {
  // Three digits are enough for a uint8_t, which ends at 255.
  char digits[3];
  int count = 0;
  // The digits come out lowest first, 123 as '3', '2', '1', and are written back in reverse.
  // Testing at the bottom of the loop gives number 0 its one digit.
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  // Skips the six characters "C:XDAT", so the drive letter put there by choose_drive survives.
  char* p = app.files.name_buffer + 6;
  while (count > 0) *p++ = digits[--count];
  // The longest name fills the buffer exactly: 6 characters, 3 digits, 4 for the extension and the
  // NUL make 14. A longer prefix or extension needs a larger kNameBufferBytes.
  for (const char* ext = ".TXT"; *ext; ++ext) *p++ = *ext;
  *p = '\0';
  // Each call returns the same buffer, so a name is good only until the next one is built.
  return app.files.name_buffer;
}

// File not found comes back as the failure flag; anything else stops.
FileResult open_name(FilesLevel& app, const char* name) {
  const pc::DosResult r = app.pc.files().open(name, pc::kAccessReadWrite);
  // Only this one error is an answer to the caller. Others, such as a missing directory, go
  // through checked and end the program.
  if (!r.ok() && r.error == pc::kErrFileNotFound) return {.failed = true};
  return {.handle = static_cast<uint16_t>(checked(app, r, {"open", name}).value)};
}

uint16_t create_name(FilesLevel& app, const char* name) {
  return static_cast<uint16_t>(checked(app, app.pc.files().create(name, 0), {"create", name}).value);
}

// The result is the new position counted from the file's start, which is why a seek of 0 from the
// end yields the length.
uint64_t seek(FilesLevel& app, uint16_t handle, uint8_t method, uint64_t distance) {
  return checked(app, app.pc.files().seek(handle, method, static_cast<int64_t>(distance)),
                 {"move in", nullptr, handle}).value;
}

// Fewer bytes than asked is no failure; the count tells the caller, and block_pass takes it as the
// end of the file.
uint16_t read(FilesLevel& app, uint16_t handle, uint8_t* buffer, uint16_t count) {
  return static_cast<uint16_t>(checked(app, app.pc.files().read(handle, buffer, count), {"read", nullptr, handle}).value);
}

uint16_t write(FilesLevel& app, uint16_t handle, const uint8_t* buffer, uint16_t count) {
  return static_cast<uint16_t>(
      checked(app, app.pc.files().write(handle, buffer, count), {"write to", nullptr, handle}).value);
}

void close(FilesLevel& app, uint16_t handle) { checked(app, app.pc.files().close(handle), {"close", nullptr, handle}); }

// The file read whole, its length taken modulo 64 KB.
uint16_t load(FilesLevel& app, uint16_t handle, uint8_t* buffer) {
  const uint64_t length = seek(app, handle, kFromEnd, 0);
  // Measuring the length left the position at the end, where a read would find nothing.
  seek(app, handle, kFromStart, 0);
  // The cast keeps the low 16 bits: a file of 70,000 bytes loads 4,464, and one of exactly 65,536
  // loads none. The buffer must hold whatever count results, up to 65,535 bytes.
  return read(app, handle, buffer, static_cast<uint16_t>(length));
}

// --- the requests ---

using Request = FileResult (*)(FilesLevel&, const FileArgs&);

FileResult do_make_name(FilesLevel& app, const FileArgs& a) { return {.name = make_name(app, a.number)}; }
FileResult do_open_by_name(FilesLevel& app, const FileArgs& a) { return open_name(app, a.name); }
FileResult do_create_by_name(FilesLevel& app, const FileArgs& a) { return {.handle = create_name(app, a.name)}; }

FileResult do_open_or_create_numbered(FilesLevel& app, const FileArgs& a) {
  const FileResult opened = open_name(app, make_name(app, a.number));
  if (!opened.failed) return opened;
  // The failed open left the name in name_buffer, so it is not built again.
  return {.handle = create_name(app, app.files.name_buffer), .created = 1};
}

FileResult do_open_numbered(FilesLevel& app, const FileArgs& a) { return open_name(app, make_name(app, a.number)); }
FileResult do_create_numbered(FilesLevel& app, const FileArgs& a) {
  return {.handle = create_name(app, make_name(app, a.number))};
}
FileResult do_read(FilesLevel& app, const FileArgs& a) { return {.count = read(app, a.handle, a.buffer, a.count)}; }
FileResult do_write(FilesLevel& app, const FileArgs& a) { return {.count = write(app, a.handle, a.buffer, a.count)}; }

FileResult do_close(FilesLevel& app, const FileArgs& a) {
  close(app, a.handle);
  return {};
}

FileResult do_seek_to(FilesLevel& app, const FileArgs& a) { return {.position = seek(app, a.handle, kFromStart, a.offset)}; }
FileResult do_seek_end(FilesLevel& app, const FileArgs& a) { return {.position = seek(app, a.handle, kFromEnd, 0)}; }
FileResult do_seek_start(FilesLevel& app, const FileArgs& a) { return {.position = seek(app, a.handle, kFromStart, 0)}; }

FileResult do_load_and_close(FilesLevel& app, const FileArgs& a) {
  const uint16_t count = load(app, a.handle, a.buffer);
  close(app, a.handle);
  return {.count = count};
}

FileResult do_read_at(FilesLevel& app, const FileArgs& a) {
  // The offset counts from the file's start, wherever earlier calls left the position. The read
  // then leaves it just behind the bytes read.
  seek(app, a.handle, kFromStart, a.offset);
  return {.count = read(app, a.handle, a.buffer, a.count)};
}

FileResult do_write_at(FilesLevel& app, const FileArgs& a) {
  seek(app, a.handle, kFromStart, a.offset);
  return {.count = write(app, a.handle, a.buffer, a.count)};
}

FileResult do_append(FilesLevel& app, const FileArgs& a) {
  seek(app, a.handle, kFromEnd, 0);
  return {.count = write(app, a.handle, a.buffer, a.count)};
}

FileResult do_write_and_close(FilesLevel& app, const FileArgs& a) {
  const uint16_t count = write(app, a.handle, a.buffer, a.count);
  close(app, a.handle);
  return {.count = count};
}

FileResult do_load_keep_open(FilesLevel& app, const FileArgs& a) { return {.count = load(app, a.handle, a.buffer)}; }
FileResult do_nothing(FilesLevel&, const FileArgs&) { return {}; }

FileResult do_delete_numbered(FilesLevel& app, const FileArgs& a) {
  const char* name = make_name(app, a.number);
  // A file that does not exist stops the program here, unlike in open_name, which reports it.
  checked(app, app.pc.files().remove(name), {"delete", name});
  return {};
}

// The scratch buffer takes the new name, the name buffer the old one.
FileResult do_rename_numbered(FilesLevel& app, const FileArgs& a) {
  // Both names are built in name_buffer, so the new one must be copied out before the old one is
  // built; otherwise rename would get the old name twice.
  const char* to = make_name(app, a.number);
  // The NUL is copied before the loop ends, and the bound keeps the copy within the 14 bytes of
  // scratch.
  for (int i = 0; i < kNameBufferBytes; ++i)
    if ((a.scratch[i] = to[i]) == '\0') break;
  const char* from = make_name(app, a.old_number);
  checked(app, app.pc.files().rename(from, a.scratch), {"rename", from});
  return {};
}

// Indexed by FileRequest.
constexpr Request kRequests[] = {
    nullptr,
    do_make_name,
    do_open_by_name,
    do_create_by_name,
    do_open_or_create_numbered,
    do_open_numbered,
    do_create_numbered,
    do_read,
    do_write,
    do_close,
    do_seek_to,
    do_seek_end,
    do_seek_start,
    do_load_and_close,
    do_read_at,
    do_write_at,
    do_append,
    do_write_and_close,
    do_load_keep_open,
    do_nothing,
    do_delete_numbered,
    do_rename_numbered,
};
// Catches a request added without its entry, or the reverse, but not two entries in the wrong
// order.
static_assert(std::size(kRequests) == static_cast<size_t>(FileRequest::RenameNumbered) + 1);

}  // namespace

FileResult file_service(FilesLevel& app, FileRequest request, const FileArgs& args) {
  const auto code = static_cast<size_t>(request);
  // Code 0 must be kept out because its slot is a null pointer. The result then holds only
  // defaults, with failed false.
  if (code < 1 || code >= std::size(kRequests)) return {};
  return kRequests[code](app, args);
}

uint32_t append_from(FilesLevel& app, uint16_t to, uint16_t from, uint64_t offset, uint32_t count) {
  // Both positions are set on every call, so block_pass can ask for run after run even if its
  // visitor has moved either handle in between.
  seek(app, from, kFromStart, offset);
  seek(app, to, kFromEnd, 0);
  return static_cast<uint32_t>(checked(app, app.pc.files().copy(from, to, count), {"copy to", nullptr, to}).value);
}

std::string file_for_note(FilesLevel& app, const char* dos_name) {
  std::string shown = dos_name;
  // Only drive C is dropped, in either case: "C:XDAT5.TXT" shows as "XDAT5.TXT", while a name on A
  // keeps its letter. The host path is still looked up with the full name.
  if (shown.size() >= 2 && (shown[0] == 'C' || shown[0] == 'c') && shown[1] == ':') shown.erase(0, 2);
  const std::optional<std::string> path = app.pc.files().host_path(dos_name);
  if (!path) return shown + " (its directory or drive does not exist)";
  return shown + " (" + *path + ")";
}

void disk_error_stop(FilesLevel& app) {
  // The operator must see the box even when the failure came while output
  // went to the printer.
  app.output.route = OutputRoute::Screen;
  clear_screen(app);
  // Between the side columns 23 and 43 lie 19 columns, just the length of "Press RET and Abort". A
  // longer message needs a wider box.
  draw_box(app, screen_pos(10, 23), screen_pos(13, 43));
  set_position(app, screen_pos(11, 24));
  print_text(app, "Disk Routine Error");
  set_position(app, screen_pos(12, 24));
  print_text(app, "Press RET and Abort");
  // The key is not examined, so any key goes on to the end.
  wait_key(app);
  end_program(app);
}
