// The bytes of a block the main scan must look at one by one, found for the
// whole block at once: while no run of capitals is open, every other byte
// changes nothing but the count of the marker hold and, when spaces are
// being counted, that count. The scan then goes from one such byte to the
// next instead of byte by byte.
#pragma once

#include <cstdint>

#include "headscan/heading_bytes.h"

// Bit i % 64 of word i / 64 stands for byte i of the block.
constexpr int kIndexWords = (UINT16_MAX + 1) / 64 + 1;

struct NotableBytes {
  // notable: a form feed, a marker, or a capital that a capital, a space, a
  // full stop, a form feed or a marker follows, or that ends the block (its
  // run may go on in the next); none at or beyond the block's length. Not a
  // capital whose run visibly ends within its first three bytes, at a byte
  // that is no form feed or marker: short of four capitals, the run only
  // counts the hold and the spaces down, as the bytes passed in bulk do.
  uint64_t notable[kIndexWords];
  uint64_t spaces[kIndexWords];
};

// Finds them in the block. Reads nothing at or beyond length.
void find_notable_bytes(const uint8_t* b, uint16_t length, NotableBytes& ix);

// The set bits of x. kPopcnt: with the POPCNT instruction, for the
// processors that have it; otherwise without branches (the compiler would
// call a library routine instead).
template <bool kPopcnt = false>
inline int count_bits(uint64_t x) {
  if constexpr (kPopcnt) return __builtin_popcountll(x);
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// The first byte from p on that is notable, or the space that brings
// `spaces` (spaces still to count; 0: none are counted) to 0, or length.
// The spaces passed are taken off `spaces`; the space stopped at is left
// for the scan to count.
template <bool kPopcnt = false>
inline uint16_t next_notable(const NotableBytes& ix, uint16_t p, uint16_t length, uint8_t& spaces) {
  size_t w = p / 64;
  uint64_t from = ~uint64_t{0} << (p % 64);
  for (;;) {
    const uint64_t m = ix.notable[w] & from;
    if (spaces > 0) {
      uint64_t passed = ix.spaces[w] & from & (m - 1) & ~m;  // the spaces before the first notable byte
      const int n = count_bits<kPopcnt>(passed);
      if (n >= spaces) {
        for (int i = 1; i < spaces; ++i) passed &= passed - 1;
        spaces = 1;
        return static_cast<uint16_t>(w * 64 + __builtin_ctzll(passed));
      }
      spaces = static_cast<uint8_t>(spaces - n);
    }
    if (m) return static_cast<uint16_t>(w * 64 + __builtin_ctzll(m));
    if (++w * 64 >= length) return length;
    from = ~uint64_t{0};
  }
}
