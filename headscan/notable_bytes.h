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

// The place of the k-th set bit of x (k from 1 to x's count of bits),
// without a loop whose end the processor cannot foresee: the bits counted
// a byte at a time, the byte where the count reaches k found at once, the
// bit inside it from a table.
struct BitInByte {
  uint8_t place[8][256];  // [k - 1][byte]: the k-th set bit's place, or 8
};

constexpr BitInByte make_bit_in_byte() {
  BitInByte t{};
  for (int k = 0; k < 8; ++k) {
    for (int byte = 0; byte < 256; ++byte) {
      int seen = 0, place = 8;
      for (int i = 0; i < 8 && place == 8; ++i)
        if ((byte >> i & 1) && seen++ == k) place = i;
      t.place[k][byte] = static_cast<uint8_t>(place);
    }
  }
  return t;
}

inline constexpr BitInByte kBitInByte = make_bit_in_byte();

inline int nth_set_bit(uint64_t x, int k) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kTops = 0x8080808080808080u;
  uint64_t c = x - ((x >> 1) & 0x5555555555555555u);
  c = (c & 0x3333333333333333u) + ((c >> 2) & 0x3333333333333333u);
  c = (c + (c >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  const uint64_t upto = c * kOnes;  // byte i: the set bits of bytes 0 to i
  // The top bit of each byte whose count has reached k (counts stay below 128).
  const uint64_t reached = ((upto | kTops) - kOnes * static_cast<uint64_t>(k)) & kTops;
  const int byte = __builtin_ctzll(reached) / 8;
  const int before = static_cast<int>((upto << 8) >> (8 * byte) & 0xFF);
  return 8 * byte + kBitInByte.place[k - before - 1][x >> (8 * byte) & 0xFF];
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
        const int at = nth_set_bit(passed, spaces);
        spaces = 1;
        return static_cast<uint16_t>(w * 64 + at);
      }
      spaces = static_cast<uint8_t>(spaces - n);
    }
    if (m) return static_cast<uint16_t>(w * 64 + __builtin_ctzll(m));
    if (++w * 64 >= length) return length;
    from = ~uint64_t{0};
  }
}
