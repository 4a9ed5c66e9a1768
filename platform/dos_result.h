// What a DOS call hands back: an error code (DOS sets the carry flag with
// it), or a value (a handle, a byte count, a file position, a segment). The
// value means nothing after a failure. Positions are as wide as the
// host's, so that a file of 4 GB or more is never cut short.
#pragma once

#include <cstdint>

#include "platform/dos_errors.h"

namespace pc {

struct DosResult {
  DosError error = kErrNone;  // the DOS error code; none: the carry flag is clear
  uint64_t value = 0;         // the result on success

  bool ok() const { return error == kErrNone; }

  static DosResult success(uint64_t v = 0) { return {kErrNone, v}; }
  // A failure always carries a code.
  static DosResult fail(DosError e) { return {e == kErrNone ? kErrGeneralFailure : e, 0}; }
};

}  // namespace pc
