// The main scan's steps one byte at a time, as the rules have them: a
// byte by its kind, then its closing step. The main scan takes them where
// its faster ways leave off (main_scan.h), and the title phase ends with a
// closing step.
#pragma once

#include <cstdint>

#include "headscan/state.h"

struct App;

// Where the main scan stands and the counters that change at nearly every
// byte, held apart from the program's state while a block is scanned; in
// one word, so that it passes in a register. Finished once a heading has
// run to the end of the block.
struct Scan {
  uint16_t p;
  uint16_t caps_start;
  uint8_t caps;    // caps_count
  uint8_t hold;    // marker_hold
  uint8_t spaces;  // space_count
  bool finished;
};

inline Scan scan_of(const HeadingScan& s, uint16_t p) {
  return {p, s.caps_start, s.caps_count, s.marker_hold, s.space_count, false};
}

inline void keep_counters(HeadingScan& s, const Scan& k) {
  s.caps_count = k.caps;
  s.caps_start = k.caps_start;
  s.marker_hold = k.hold;
  s.space_count = k.spaces;
}

// The closing step on the byte at k.p; moves on past it.
void close_step(App& app, Headscan& hs, Scan& k, const uint8_t* b);
// The byte at k.p by its kind, then (unless a heading ran to the end of the
// block) its closing step.
Scan byte_step(App& app, Headscan& hs, const uint8_t* b, uint16_t length, Scan k);
