// File services: numbered data files, the one file dispatcher with its
// disk-error stop, and the block engine.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "applib/runtime/memory.h"
#include "platform/dos_result.h"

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
  char name_buffer[kNameBufferBytes] = "C:XDAT123.TXT";  // where numbered names are built
  // The block counter of the bottom line, as the last pass left it.
  uint16_t pass_number = 0;
};

struct FilesLevel : MemoryLevel {
  using MemoryLevel::MemoryLevel;
  FileState files;
};

FileResult file_service(FilesLevel& app, uint8_t code, const FileArgs& args = {});
// "Disk Routine Error" on the screen, a key, the end. What failed is told
// after the end: every failing call of the dispatcher notes it first.
[[noreturn]] void disk_error_stop(FilesLevel& app);

// What a DOS error means, in the user's words.
std::string dos_error_text(pc::DosError error);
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
  bool write_back = false;   // the visitor changed the block: it goes back where it was read
};

// Called once per block with the block's bytes at the buffer's start, its
// length and the file's handle, still open.
using RecordVisitor = std::function<BlockAnswer(uint8_t* buffer, uint16_t length, uint16_t handle)>;

struct BlockPass {
  uint16_t handle = 0;      // an open file; the pass closes it
  uint8_t* buffer = nullptr;
  uint16_t block_size = 0;  // 1 to the buffer's size
  std::optional<uint32_t> start = std::nullopt;  // where the pass begins, at most the file's length; 0 without
  uint16_t counted = 0;     // blocks counted before it: the first block shows as one more
};

// Walks the open file from the start to its end and closes it, counting
// its blocks in pass_number. Once the visitor has answered RestTo, the later
// blocks are not read: they go straight to that file, copied ahead in long
// runs, and the visitor is still called for each block, with a null buffer
// and the length copied, so that it keeps its own counts. (A stop answered
// after that may leave the copy ahead of the blocks handed over.)
void block_pass(FilesLevel& app, const BlockPass& pass, const RecordVisitor& visitor);
