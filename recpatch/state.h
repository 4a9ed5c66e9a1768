// The record patcher's state, at the bottom of its files: what the
// dialogue settled, and what the record view keeps through the pass.
#pragma once

#include <cstdint>

// change_offset: none; view_offset: run to the end. Pass-relative offsets
// are 64-bit, so that no record of a file of 4 GB or more comes round again
// to a typed offset; typed offsets are 32-bit and never reach this.
constexpr uint64_t kNoOffset = UINT64_MAX;

// The dialogue's answers; the pass only reads them.
struct PatchJob {
  uint16_t input_handle = 0;
  uint32_t start_offset = 0;           // absolute
  uint16_t record_size = 0;
  uint16_t block_size = 0;             // the pass's: the most whole records in a block
  bool record_mode = false;            // records numbered, F5 deletes
  uint64_t first_record = 1;           // the number of the record at the start offset
  uint64_t view_offset = 0;            // pass-relative
  uint64_t change_offset = kNoOffset;  // pass-relative
  bool write_copy = false;
  uint16_t copy_handle = 0;
};

// The record view's working state, from the job's answers on.
struct RecordView {
  uint16_t record_size;     // the job's; the file's last record may be shorter
  // Counted wide so that the status line keeps the true number past record
  // 65,535, in a file of any size.
  uint64_t record_number;
  uint64_t view_offset;     // kNoOffset once F10 or the changed byte runs the view to the end
  uint8_t* copy_buffer;     // the second reserved block, for a block with a deleted record
  bool byte_changed = false;
  uint64_t block_base = 0;  // pass-relative offset of the block's first byte
  uint16_t copy_fill = 0;   // bytes of the block kept for the copy so far
};
