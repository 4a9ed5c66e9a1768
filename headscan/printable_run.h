// Where a run of printable bytes ends, and its copy as printed: a heading
// is printed up to it.
#pragma once

#include <cstddef>
#include <cstdint>

// The first offset from q on whose byte is not printable, or length.
// Reads nothing at or beyond length.
uint16_t printable_run_end(const uint8_t* b, uint16_t q, uint16_t length);

// Copies n heading bytes as they are printed: A9h as a hyphen.
void copy_as_printed(uint8_t* to, const uint8_t* from, size_t n);
