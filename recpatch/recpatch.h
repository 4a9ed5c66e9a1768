// The record patcher: one dialogue fills a PatchJob, then one block pass
// shows the file's records, offers one byte for change and gathers the kept
// records into the copy, numbered file 7 on drive C.
#pragma once

#include <cstdint>

#include "applib/8_files/files.h"

struct App;

// change_offset: none; view_offset: run to the end. Pass-relative offsets
// are 64-bit, so that no record of a file of 4 GB or more comes round again
// to a typed offset; typed offsets are 32-bit and never reach this.
constexpr uint64_t kNoOffset = UINT64_MAX;
constexpr uint16_t kMaxBlockBytes = 64000;
constexpr uint8_t kCopyFileNumber = 7;

struct PatchJob {
  uint16_t input_handle = 0;
  uint32_t start_offset = 0;       // absolute
  uint16_t record_size = 0;
  uint16_t block_size = 0;         // the pass's: the most whole records in a block
  bool record_mode = false;        // records numbered, F5 deletes
  // Counted wide so that the status line keeps the true number past record
  // 65,535, in a file of any size.
  uint64_t record_number = 1;
  uint64_t view_offset = 0;        // pass-relative
  uint64_t change_offset = kNoOffset;  // pass-relative
  bool byte_changed = false;
  bool write_copy = false;
  uint16_t copy_handle = 0;
  // Working fields of the record view.
  uint64_t block_base = 0;         // pass-relative offset of the block's first byte
  uint16_t block_length = 0;
  uint16_t copy_fill = 0;          // bytes of the block kept for the copy so far
  uint8_t* copy_buffer = nullptr;  // the second reserved block, for a block with a deleted record
};

// The whole program, from start-up to its end.
void recpatch_main(App& app);

// The dialogue, from the file to the copy question: fills job, or ends the
// program.
void run_dialogue(App& app, PatchJob& job);

// What the pass's RecordVisitor does with each block. A null buffer is a
// block the engine has sent to the copy as it stands.
BlockAnswer record_view(App& app, PatchJob& job, uint8_t* buffer, uint16_t length);

// Offers byte for change on row 24; false when the operator refused.
bool patch_dialogue(App& app, PatchJob& job, uint8_t& byte, uint64_t pass_offset);
