// File services: numbered data files, the one file dispatcher with its
// disk-error stop, and the block engine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/dos_result.h"

struct App;

enum FileRequest : uint8_t {
  MakeName = 1,
  OpenByName = 2,
  CreateByName = 3,
  OpenOrCreateNumbered = 4,
  OpenNumbered = 5,
  CreateNumbered = 6,
  Read = 7,
  Write = 8,
  Close = 9,
  SeekTo = 10,
  SeekEnd = 11,
  SeekStart = 12,
  LoadAndClose = 13,
  ReadAt = 14,
  WriteAt = 15,
  Append = 16,
  WriteAndClose = 17,
  LoadKeepOpen = 18,
  NoOperation = 19,
  DeleteNumbered = 20,
  RenameNumbered = 21,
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
  const char* name = nullptr; // MakeName: the NameBuffer
};

struct FileState {
  char name_buffer[kNameBufferBytes] = "C:XDAT123.TXT";  // NameBuffer
  // Block engine settings.
  uint16_t block_size = 0;
  uint16_t pass_number = 0;
  bool stop_requested = false;
  bool block_changed = false;
  // Set by the visitor when the rest of the file, from the next block on,
  // is to go as it stands to the end of the file open on this handle.
  // Cleared when a pass ends.
  std::optional<uint16_t> rest_to;
};

FileResult file_service(App& app, uint8_t code, const FileArgs& args = {});
// "Disk Routine Error" on the screen, a key, the end. What failed is told
// after the end: every failing call of the dispatcher notes it first.
[[noreturn]] void disk_error_stop(App& app);

// What a DOS error means, in the user's words.
std::string dos_error_text(pc::DosError error);
// A file as the user is told of it: its DOS name (without drive C's letter,
// as the screens show names) and the host path it stands for.
std::string file_for_note(App& app, const char* dos_name);

// Appends count bytes of the file open on `from`, from offset on, to the end
// of the file open on `to`, inside the host where it can: no buffer of the
// program's holds them. The result is the bytes appended, fewer than count
// only when from's file ended first. A failure ends in the disk-error stop,
// as for Append.
uint32_t append_from(App& app, uint16_t to, uint16_t from, uint64_t offset, uint32_t count);

// Called once per block; talks back through stop_requested and
// block_changed.
using RecordVisitor = std::function<void(App& app, uint8_t* buffer, uint16_t length, uint16_t handle)>;

// Walks the open file from start (or 0) to its end and closes it. Once the
// visitor has set rest_to, the later blocks are not read: they go straight
// to that file, copied ahead in long runs, and the visitor is still called
// for each block, with a null buffer and the length copied, so that it
// keeps its own counts. (A stop asked for after that may leave the copy
// ahead of the blocks handed over.)
void block_pass(App& app, uint16_t handle, uint8_t* buffer, const RecordVisitor& visitor,
                std::optional<uint32_t> start = std::nullopt);
