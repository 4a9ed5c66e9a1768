// A fuzz target's rule: when it does not hold, the run stops at once, and
// libFuzzer keeps the input that broke it.
#pragma once

#include <cstdlib>

inline void check(bool holds) {
  if (!holds) std::abort();
}
