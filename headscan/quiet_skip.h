// The scan's fast stretch: bytes that change nothing while the scan is
// quiet.
#pragma once

#include <cstdint>

// The offset of the first capital, form feed or marker at or after p, or
// length when there is none. Reads nothing at or beyond length.
uint16_t skip_quiet_bytes(const uint8_t* b, uint16_t p, uint16_t length);
