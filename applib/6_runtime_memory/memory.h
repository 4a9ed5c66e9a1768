// The memory reserved at start-up and the memory messages: runtime
// services that write on the screen and wait for a key.
#pragma once

#include <cstdint>
#include <optional>

#include "applib/5_screen/screen.h"

constexpr uint16_t kBlockParagraphs = 4001;  // 64,016 bytes
constexpr int kMaxBlocks = 5;

struct MemoryState {
  uint16_t block_segments[kMaxBlocks] = {};
  uint8_t block_count = 0;
};

struct MemoryLevel : ScreenLevel {
  using ScreenLevel::ScreenLevel;
  MemoryState memory;
};

// Reserves count blocks filled with '1', '2', ...; ends the program itself
// on failure.
void reserve_buffers(MemoryLevel& app, uint8_t count);
// The segment of the block a memory call resized or allocated; nothing
// when it failed (the message has been shown).
std::optional<uint16_t> shrink_program_memory(MemoryLevel& app);
std::optional<uint16_t> allocate_block(MemoryLevel& app, uint16_t paragraphs);
void fill_block(MemoryLevel& app, uint16_t segment, uint16_t paragraphs, uint8_t c);
uint8_t* block_bytes(MemoryLevel& app, int index);  // the index-th reserved block
