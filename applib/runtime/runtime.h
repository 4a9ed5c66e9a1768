// Runtime services: the memory reserved at start-up, the memory messages,
// the fatal stop, the program's one way out, and 32-bit multiplication.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pc {
class Machine;
}
struct App;

constexpr uint16_t kBlockParagraphs = 4001;  // 64,016 bytes
constexpr int kMaxBlocks = 5;

struct MemoryState {
  uint16_t block_segments[kMaxBlocks] = {};
  uint8_t block_count = 0;
};

// Reserves count blocks filled with '1', '2', ...; ends the program itself
// on failure.
void reserve_buffers(App& app, uint8_t count);
// What a memory call hands back: failed, or the segment of the block it
// resized or allocated.
struct MemoryResult {
  bool failed = false;
  uint16_t segment = 0;
};
MemoryResult shrink_program_memory(App& app);
MemoryResult allocate_block(App& app, uint16_t paragraphs);
void fill_block(App& app, uint16_t segment, uint16_t paragraphs, uint8_t c);
uint8_t* block_bytes(App& app, int index);  // the index-th reserved block
[[noreturn]] void fatal_stop(App& app);
// DOS function 4Ch with exit code 0.
[[noreturn]] void end_program(App& app);

// Why the program ended, in the host's terms (file names as host paths, what
// to do), for the user once the terminal is handed back; the screens say it
// the program's own way. Empty: there is nothing to tell (the operator chose
// to leave, or the work is done).
struct EndingState {
  std::string note;
};
// Records why the program is about to end; a later note replaces it.
void note_end(App& app, std::string why);

// Runs a program's body on a fresh App over the machine: every way out
// (a normal return, end_program, an error) ends the machine's session, and
// the result is the exit code 0. Errors other than a program end are passed
// on after the session has ended. note, when given, receives the ending's
// note once the session has ended.
int run_program(pc::Machine& machine, const std::function<void(App&)>& body, std::string* note = nullptr);

struct Product64 {
  uint16_t word[4];  // lowest first
};
Product64 mul32(uint32_t a, uint32_t b);
