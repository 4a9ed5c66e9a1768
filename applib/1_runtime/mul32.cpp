// 32 x 32-bit multiplication from 16 x 16-bit partial products, as the
// processor's multiply gives them.
#include "applib/1_runtime/runtime.h"

Product64 mul32(uint32_t a, uint32_t b) {
  const uint32_t a_lo = a & 0xFFFF, a_hi = a >> 16;
  const uint32_t b_lo = b & 0xFFFF, b_hi = b >> 16;
  const uint32_t ll = a_lo * b_lo, hl = a_hi * b_lo, lh = a_lo * b_hi, hh = a_hi * b_hi;
  // Each word is summed wide enough to hold its carries into the next.
  const uint32_t w1 = (ll >> 16) + (hl & 0xFFFF) + (lh & 0xFFFF);
  const uint32_t w2 = (hl >> 16) + (lh >> 16) + (hh & 0xFFFF) + (w1 >> 16);
  const uint32_t w3 = (hh >> 16) + (w2 >> 16);
  return {{static_cast<uint16_t>(ll), static_cast<uint16_t>(w1), static_cast<uint16_t>(w2),
           static_cast<uint16_t>(w3)}};
}
