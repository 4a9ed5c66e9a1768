// A heading's run of printable bytes copied as it is printed, found and
// copied in one pass.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the printable run from q on into `to` as it is printed (A9h as a
// hyphen), at most `room` bytes; the bytes of `to` up to room may be
// written beyond the run. Returns where the copy stopped: at the run's stop
// byte, at length, or at the first byte that did not fit. Reads nothing at
// or beyond length.
uint16_t copy_printable_run(uint8_t* to, size_t room, const uint8_t* b, uint16_t q, uint16_t length);

// Copies n heading bytes as they are printed: A9h as a hyphen.
void copy_as_printed(uint8_t* to, const uint8_t* from, size_t n);
