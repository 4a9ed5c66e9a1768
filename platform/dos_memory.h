// DOS conventional memory: a pool counted in 16-byte paragraphs, handed out
// in blocks as DOS functions 48h (allocate) and 4Ah (resize) do.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/dos_result.h"

namespace pc {

class DosMemory {
 public:
  // The program's own block starts at the prefix segment and at first holds
  // the whole pool, as DOS gives a program all memory when it loads it.
  static constexpr uint16_t kPrefixSegment = 0x0100;
  static constexpr uint16_t kPoolEnd = 0xA000;  // 640 KB
  // Where our stand-in stack lies inside the program block: the program
  // keeps 64 KB, so the first block above it starts on a page boundary of
  // the pool, which the host's reads into it are fastest at.
  static constexpr uint16_t kStackSegment = 0x0100;
  static constexpr uint16_t kStackOffset = 0xFFE0;

  // pool_paragraphs: above the prefix segment, as set_pool_paragraphs().
  explicit DosMemory(uint32_t pool_paragraphs = kPoolEnd - kPrefixSegment);

  // 48h: value = segment; on failure error 8 (largest_free() then says
  // what the pool could give), or error 7.
  DosResult allocate(uint16_t paragraphs);
  // 4Ah: resize the block at segment; failure as for allocate, error 9 for
  // a segment that starts no block.
  DosResult resize(uint16_t segment, uint16_t paragraphs);
  // Bytes of the block at segment (nullptr for a segment outside the pool).
  uint8_t* at(uint16_t segment);
  uint16_t largest_free() const;

  // Test settings: shrink the pool (paragraphs above the prefix segment, the
  // program block included), make the next resize fail, damage the chain.
  void set_pool_paragraphs(uint32_t paragraphs);
  void fail_resize(bool on) { fail_resize_ = on; }
  void destroy_chain(bool on) { chain_destroyed_ = on; }

 private:
  struct Block {
    uint16_t segment;
    uint16_t paragraphs;
    bool used;
  };
  void merge_free();
  uint32_t end_segment_;
  std::vector<Block> blocks_;
  struct FreeBytes {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], FreeBytes> bytes_;  // page-aligned at the prefix segment
  bool fail_resize_ = false;
  bool chain_destroyed_ = false;
};

}  // namespace pc
