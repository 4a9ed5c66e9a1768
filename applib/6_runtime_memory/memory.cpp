// The memory each program takes at start-up, and the memory messages.
#include "applib/6_runtime_memory/memory.h"

#include <algorithm>
#include <string>

#include "platform/pc.h"

std::optional<uint16_t> shrink_program_memory(MemoryLevel& app) {
  using pc::DosMemory;
  // Keep the program up to 32 bytes above its stack. Counted wide: with the
  // stack near the top of its segment the offset plus 32 passes 64 KB, and a
  // 16-bit sum would give the stack itself away.
  const uint32_t paragraphs = (DosMemory::kStackSegment - DosMemory::kPrefixSegment) +
                              (static_cast<uint32_t>(DosMemory::kStackOffset) + 32) / 16;
  const pc::DosResult r =
      app.pc.memory().resize(DosMemory::kPrefixSegment, static_cast<uint16_t>(paragraphs));
  if (r.ok()) return DosMemory::kPrefixSegment;
  note_end(app, "ERROR-1: the program's memory could not be set up");
  print_text(app, "ERROR-1");
  wait_key(app);
  return std::nullopt;
}

std::optional<uint16_t> allocate_block(MemoryLevel& app, uint16_t paragraphs) {
  const pc::DosResult r = app.pc.memory().allocate(paragraphs);
  if (r.ok()) return static_cast<uint16_t>(r.value);
  set_position(app, screen_pos(24, 0));
  print_text(app, "ERROR-2 ");
  if (r.error == pc::kErrMcbDestroyed) {
    note_end(app, "ERROR-2 Memory Control Blocks Destroyed: the memory the program holds is damaged");
    print_text(app, "Memory Control Blocks Destroyed");
  } else {
    const uint16_t largest = app.pc.memory().largest_free();
    note_end(app, "ERROR-2: not enough memory for a buffer of " + std::to_string(paragraphs * 16) +
                      " bytes; the largest free block holds " + std::to_string(largest * 16));
    print_text(app, "Memory Block NOT Large Enough For Request. Largest=");
    print_number(app, largest);
  }
  wait_key(app);
  return std::nullopt;
}

void fill_block(MemoryLevel& app, uint16_t segment, uint16_t paragraphs, uint8_t c) {
  // The last paragraph is left as it was.
  if (paragraphs < 2) return;
  const uint32_t last = static_cast<uint32_t>(segment) + paragraphs - 2;
  uint8_t* bytes = app.pc.memory().at(segment);
  if (bytes == nullptr || last > 0xFFFF || app.pc.memory().at(static_cast<uint16_t>(last)) == nullptr)
    return;  // the block does not lie in memory we hold
  std::fill_n(bytes, static_cast<size_t>(paragraphs - 1) * 16, c);
}

void reserve_buffers(MemoryLevel& app, uint8_t count) {
  if (!shrink_program_memory(app)) end_program(app);
  count = std::min<uint8_t>(count, kMaxBlocks);
  for (uint8_t i = 0; i < count; ++i) {
    const std::optional<uint16_t> block = allocate_block(app, kBlockParagraphs);
    if (!block) end_program(app);
    app.memory.block_segments[i] = *block;
    app.memory.block_count = static_cast<uint8_t>(i + 1);
    fill_block(app, *block, kBlockParagraphs, static_cast<uint8_t>('1' + i));
  }
}

uint8_t* block_bytes(MemoryLevel& app, int index) {
  if (index < 0 || index >= app.memory.block_count) return nullptr;
  return app.pc.memory().at(app.memory.block_segments[index]);
}
