// Runtime services at the bottom of the library: the program's one way
// out, the note of why it ended, and 32-bit multiplication. The memory
// set-up, which writes on the screen, sits higher up
// (applib/6_runtime_memory/memory.h).
#pragma once

#include <cstdint>
#include <string>

namespace pc {
class Machine;
}

// Why the program ended, in the host's terms (file names as host paths, what
// to do), for the user once the terminal is handed back; the screens say it
// the program's own way. Empty: there is nothing to tell (the operator chose
// to leave, or the work is done).
struct EndingState {
  std::string note;
};

// The program's state as the bottom of the library sees it: the machine and
// the ending's note. Each level's header adds its own state above the one
// below it, in the library's order, up to the whole App
// (applib/9_forms/forms.h): an operation takes the level of its place, and
// cannot reach state or operations above it.
struct RuntimeLevel {
  explicit RuntimeLevel(pc::Machine& m) : pc(m) {}
  RuntimeLevel(const RuntimeLevel&) = delete;
  RuntimeLevel& operator=(const RuntimeLevel&) = delete;
  pc::Machine& pc;
  EndingState ending;
};

// DOS function 4Ch with exit code 0.
[[noreturn]] void end_program(RuntimeLevel& app);
// Records why the program is about to end; a later note replaces it.
void note_end(RuntimeLevel& app, std::string why);

struct Product64 {
  uint16_t word[4];  // lowest first
};
Product64 mul32(uint32_t a, uint32_t b);
