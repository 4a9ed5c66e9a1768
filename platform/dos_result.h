// What a DOS call hands back: the carry flag with an error code, or a value
// (a handle, a byte count, a file position, a segment). The value means
// nothing after a failure. Positions are as
// wide as the host's, so that a file of 4 GB or more is never cut short.
#pragma once

#include <cstdint>

namespace pc {

// DOS error codes used here.
enum DosError : uint16_t {
  kErrNone = 0,
  kErrInvalidFunction = 1,
  kErrFileNotFound = 2,
  kErrPathNotFound = 3,
  kErrTooManyOpenFiles = 4,
  kErrAccessDenied = 5,
  kErrInvalidHandle = 6,
  kErrMcbDestroyed = 7,
  kErrInsufficientMemory = 8,
  kErrInvalidBlock = 9,
  kErrInvalidAccess = 12,
  kErrInvalidDrive = 15,
  kErrNotSameDevice = 17,
  kErrNoMoreFiles = 18,
  kErrWriteFault = 29,
  kErrReadFault = 30,
  kErrGeneralFailure = 31,
  kErrSharingViolation = 32,
  kErrDiskFull = 39,  // our name for a write the disk could not take whole
  kErrFileExists = 80,
};

struct DosResult {
  bool carry = false;   // set on failure
  DosError error = kErrNone;  // the DOS error code when carry is set
  uint64_t value = 0;   // the result on success

  bool ok() const { return !carry; }

  static DosResult success(uint64_t v = 0) { return {false, kErrNone, v}; }
  static DosResult fail(DosError e) { return {true, e, 0}; }
};

}  // namespace pc
