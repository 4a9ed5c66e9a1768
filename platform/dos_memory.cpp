/*
 * Hands out 16-byte paragraphs from one zeroed host buffer, tracked by a list of blocks that lie
 * in address order and cover the pool without gaps. The list starts as a single used block holding
 * everything, so an allocation can succeed only after a resize has shrunk a block. Segments are
 * plain numbers here; at() turns one into a host pointer.
 */
#include "platform/dos_memory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pc {

DosMemory::DosMemory(uint32_t pool_paragraphs) { set_pool_paragraphs(pool_paragraphs); }

void DosMemory::set_pool_paragraphs(uint32_t paragraphs) {
  // The cap keeps segments and block lengths within 16 bits. Setting the pool again frees the old
  // buffer, so earlier pointers from at() dangle.
  end_segment_ = kPrefixSegment + paragraphs;
  if (end_segment_ > 0xFFFF) end_segment_ = 0xFFFF;
  // aligned_alloc wants a size that is a multiple of the alignment: 0x101 paragraphs are 4112
  // bytes and become 8192.
  const size_t size = (static_cast<size_t>(end_segment_ - kPrefixSegment) * 16 + 4095) / 4096 * 4096;
  bytes_.reset(static_cast<uint8_t*>(std::aligned_alloc(4096, size)));
  if (!bytes_) throw std::bad_alloc();
  std::memset(bytes_.get(), 0, size);
  blocks_.clear();
  blocks_.push_back({kPrefixSegment, static_cast<uint16_t>(end_segment_ - kPrefixSegment), true});
}

uint16_t DosMemory::largest_free() const {
  uint16_t largest = 0;
  for (const Block& b : blocks_)
    if (!b.used) largest = std::max(largest, b.paragraphs);
  return largest;
}

void DosMemory::merge_free() {
  for (size_t i = 0; i + 1 < blocks_.size();) {
    if (!blocks_[i].used && !blocks_[i + 1].used) {
      blocks_[i].paragraphs += blocks_[i + 1].paragraphs;
      blocks_.erase(blocks_.begin() + static_cast<long>(i) + 1);
    } else {
      ++i;
    }
  }
}

DosResult DosMemory::allocate(uint16_t paragraphs) {
  if (chain_destroyed_) return DosResult::fail(kErrMcbDestroyed);
  // First fit: the lowest free block that is large enough wins.
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& b = blocks_[i];
    if (b.used || b.paragraphs < paragraphs) continue;
    const uint16_t seg = b.segment;
    if (b.paragraphs > paragraphs) {
      Block rest{static_cast<uint16_t>(seg + paragraphs),
                 static_cast<uint16_t>(b.paragraphs - paragraphs), false};
      // b must be finished before the insert, which may move the vector's storage and leave b
      // dangling.
      b.paragraphs = paragraphs;
      b.used = true;
      blocks_.insert(blocks_.begin() + static_cast<long>(i) + 1, rest);
    } else {
      b.used = true;
    }
    return DosResult::success(seg);
  }
  return DosResult::fail(kErrInsufficientMemory);
}

DosResult DosMemory::resize(uint16_t segment, uint16_t paragraphs) {
  if (chain_destroyed_) return DosResult::fail(kErrMcbDestroyed);
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [&](const Block& b) { return b.used && b.segment == segment; });
  if (it == blocks_.end()) return DosResult::fail(kErrInvalidBlock);
  const size_t i = static_cast<size_t>(it - blocks_.begin());
  // A block grows only in place, into a free block directly above it; a refusal leaves the list
  // untouched.
  uint32_t room = blocks_[i].paragraphs;
  if (i + 1 < blocks_.size() && !blocks_[i + 1].used) room += blocks_[i + 1].paragraphs;
  if (fail_resize_ || paragraphs > room)
    return DosResult::fail(kErrInsufficientMemory);
  // Take the following free block in, then hand back what lies above.
  if (i + 1 < blocks_.size() && !blocks_[i + 1].used) {
    blocks_[i].paragraphs = static_cast<uint16_t>(room);
    blocks_.erase(blocks_.begin() + static_cast<long>(i) + 1);
  }
  if (blocks_[i].paragraphs > paragraphs) {
    // Shrinking the block at 0x0100 from 0x9F00 to 0x1000 paragraphs leaves 0x8F00 free at 0x1100.
    Block rest{static_cast<uint16_t>(segment + paragraphs),
               static_cast<uint16_t>(blocks_[i].paragraphs - paragraphs), false};
    blocks_[i].paragraphs = paragraphs;
    blocks_.insert(blocks_.begin() + static_cast<long>(i) + 1, rest);
    merge_free();
  }
  return DosResult::success(segment);
}

uint8_t* DosMemory::at(uint16_t segment) {
  if (segment < kPrefixSegment || segment >= end_segment_) return nullptr;
  // Segment 0x1100 gives byte offset 0x1000 * 16 = 65536.
  return &bytes_[static_cast<size_t>(segment - kPrefixSegment) * 16];
}

}  // namespace pc
