// File services: numbered data files, the one file dispatcher with its
// disk-error stop, and the block engine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "applib/7_keyboard/keyboard.h"
#include "platform/dos_files.h"
#include "platform/dos_result.h"

// The dispatcher's requests, by the system's codes: the library's file
// surface, whole. Beside each, the typed call that makes it; "tests only":
// neither program nor the library makes it today.
enum class FileRequest : uint8_t {
  MakeName = 1,              // numbered_name
  OpenByName = 2,            // tests only
  CreateByName = 3,          // tests only
  OpenOrCreateNumbered = 4,  // tests only
  OpenNumbered = 5,          // open_numbered
  CreateNumbered = 6,        // create_numbered
  Read = 7,                  // read_file
  Write = 8,                 // tests only
  Close = 9,                 // close_file
  SeekTo = 10,               // tests only
  SeekEnd = 11,              // file_length
  SeekStart = 12,            // tests only
  LoadAndClose = 13,         // tests only
  ReadAt = 14,               // read_at
  WriteAt = 15,              // write_at
  Append = 16,               // append_to_file
  WriteAndClose = 17,        // tests only
  LoadKeepOpen = 18,         // tests only
  NoOperation = 19,          // tests only
  DeleteNumbered = 20,       // tests only
  RenameNumbered = 21,       // tests only
};

constexpr int kNameBufferBytes = 14;

// The arguments of a request; each request reads the ones it lists.
// Offsets, positions and lengths are 64-bit, wider than DOS's 32, so that a
// file of 4 GB or more is walked whole and a typed 32-bit offset is checked
// against its true length.
struct FileArgs {
  uint8_t number = 0;         // the numbered file asked for; the new number for RenameNumbered
  uint8_t old_number = 0;     // the number renamed, for RenameNumbered
  const char* name = nullptr;
  uint16_t handle = 0;
  uint64_t offset = 0;
  uint8_t* buffer = nullptr;
  uint16_t count = 0;
  char* scratch = nullptr;    // 14 bytes, for RenameNumbered
};

struct FileResult {
  bool failed = false;        // only OpenByName and OpenNumbered set it
  uint16_t handle = 0;
  uint16_t count = 0;         // bytes read or written (the whole-file loads too)
  uint64_t position = 0;      // file position or length
  uint16_t created = 0;       // OpenOrCreateNumbered: 1 when made new
  const char* name = nullptr; // MakeName: name_buffer
};

struct FileState {
  char name_buffer[kNameBufferBytes] = "C:XDAT123.TXT";  // where numbered names are built
  // The block counter of the bottom line, as the last pass left it.
  uint16_t pass_number = 0;
};

struct FilesLevel : LineEditorLevel {
  using LineEditorLevel::LineEditorLevel;
  FileState files;
};

// The one dispatcher: a request and its arguments. A code beyond the table
// does nothing. The programs and the library's own loads make their
// requests through the typed calls below.
FileResult file_service(FilesLevel& app, FileRequest request, const FileArgs& args = {});

// --- the typed calls ---
// A numbered file's name is built in name_buffer on the drive given;
// later numbered requests of the dispatcher use that drive too.
const char* numbered_name(FilesLevel& app, uint8_t number, char drive = 'C');
// OpenNumbered: the handle, or nothing when the file does not exist.
std::optional<uint16_t> open_numbered(FilesLevel& app, uint8_t number, char drive = 'C');
uint16_t create_numbered(FilesLevel& app, uint8_t number, char drive = 'C');  // CreateNumbered
uint64_t file_length(FilesLevel& app, uint16_t handle);                       // SeekEnd
uint16_t append_to_file(FilesLevel& app, uint16_t handle, const uint8_t* bytes, uint16_t count);  // Append
void close_file(FilesLevel& app, uint16_t handle);                            // Close
uint16_t read_file(FilesLevel& app, uint16_t handle, uint8_t* buffer, uint16_t count);  // Read
// ReadAt and WriteAt: count bytes at offset, the bytes really read or written.
uint16_t read_at(FilesLevel& app, uint16_t handle, uint64_t offset, uint8_t* buffer, uint16_t count);
uint16_t write_at(FilesLevel& app, uint16_t handle, uint64_t offset, const uint8_t* buffer, uint16_t count);

// An open whose failure the caller deals with itself: the handle, or the
// DOS error. None ends the program.
struct Opened {
  std::optional<uint16_t> handle = std::nullopt;
  pc::DosError error = pc::kErrNone;
};
// The name as typed, for reading and writing (DOS 3Dh, access 2).
Opened try_open(FilesLevel& app, const char* name);
// The entry the directory search matched last, whatever its name holds.
Opened try_open_found(FilesLevel& app);
// Whether the file open on handle is the file the name stands for, under
// whatever name it was reached.
bool same_file(FilesLevel& app, uint16_t handle, const char* name);

// The directory search (DOS 1Ah, 2Fh, 4Eh, 4Fh): each match is put in the
// disk transfer area; true while there is one.
pc::FindData* get_dta(FilesLevel& app);
void set_dta(FilesLevel& app, pc::FindData* dta);
bool find_first(FilesLevel& app, const char* pattern, uint16_t attribute_mask);
bool find_next(FilesLevel& app);

// "Disk Routine Error" on the screen, a key, the end. What failed is told
// after the end: every failing call of the dispatcher notes it first.
[[noreturn]] void disk_error_stop(FilesLevel& app);

// A file as the user is told of it: its DOS name (without drive C's letter,
// as the screens show names) and the host path it stands for.
std::string file_for_note(FilesLevel& app, const char* dos_name);

// Appends count bytes of the file open on `from`, from offset on, to the end
// of the file open on `to`, inside the host where it can: no buffer of the
// program's holds them. The result is the bytes appended, fewer than count
// only when from's file ended first. A failure ends in the disk-error stop,
// as for Append.
uint32_t append_from(FilesLevel& app, uint16_t to, uint16_t from, uint64_t offset, uint32_t count);

// What the visitor answers for its block.
enum class PassNext : uint8_t {
  GoOn,    // the next block, if the file has one
  Stop,    // the pass ends after this block
  RestTo,  // the rest of the file, from the next block on, goes as it stands to rest_handle
};
struct BlockAnswer {
  PassNext next = PassNext::GoOn;
  uint16_t rest_handle = 0;  // the file open for the rest, with RestTo
  // The visitor changed the block: it goes back where it was read. Neither
  // program changes a block in place; it stays as the system's visitors
  // have it, the one way for a visitor to write its file.
  bool write_back = false;
};

// Called once per block with the block's bytes at the buffer's start, its
// length and the file's handle, still open. Neither program's visitor uses
// the handle; it stays as the system's visitors are called.
using RecordVisitor = std::function<BlockAnswer(uint8_t* buffer, uint16_t length, uint16_t handle)>;

struct BlockPass {
  uint16_t handle = 0;      // an open file; the pass closes it
  uint8_t* buffer = nullptr;
  uint16_t block_size = 0;  // 1 to the buffer's size
  std::optional<uint32_t> start = std::nullopt;  // where the pass begins, at most the file's length; 0 without
  // Blocks counted before it: the first block shows as one more. Both
  // programs start at 0; it stays because the counter is the system's,
  // which a caller may carry on from one pass into the next.
  uint16_t counted = 0;
};

// Walks the open file from the start to its end and closes it, counting
// its blocks in pass_number. Once the visitor has answered RestTo, the later
// blocks are not read: they go straight to that file, copied ahead in long
// runs, and the visitor is still called for each block, with a null buffer
// and the length copied, so that it keeps its own counts. (A stop answered
// after that may leave the copy ahead of the blocks handed over.)
void block_pass(FilesLevel& app, const BlockPass& pass, const RecordVisitor& visitor);
