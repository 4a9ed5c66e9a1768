// The DOS error codes the stand-in PC gives, in one table: each code, the
// host errno values that become it, and what it means in the user's words.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

namespace pc {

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

constexpr int kMostHostErrors = 10;

struct DosErrorWords {
  DosError code;
  const char* text;              // in the user's words
  int host[kMostHostErrors];     // the errno values that become it; 0 fills the rest
};

inline constexpr DosErrorWords kDosErrors[] = {
    {kErrInvalidFunction, "the disk refused the call", {EINVAL}},
    // ENOENT is path not found when the file's directory is missing too.
    {kErrFileNotFound, "no such file", {ENOENT}},
    {kErrPathNotFound, "no such directory or drive", {ENOTDIR, ENAMETOOLONG, ELOOP}},
    {kErrTooManyOpenFiles, "too many open files", {EMFILE, ENFILE}},
    // A handle we hold is valid: the host refuses it (EBADF) only for the
    // wrong access mode. ENXIO, ENODEV: a FIFO without a reader, a device
    // without its hardware.
    {kErrAccessDenied,
     "access denied (read-only, not a plain file, or no permission)",
     {EACCES, EPERM, EISDIR, EROFS, ETXTBSY, EEXIST, ENOTEMPTY, EBADF, ENXIO, ENODEV}},
    {kErrInvalidHandle, "the file is not open", {}},
    {kErrMcbDestroyed, "the memory control blocks are destroyed", {}},
    {kErrInsufficientMemory, "not enough memory", {}},
    {kErrInvalidBlock, "not a memory block of the program's", {}},
    {kErrInvalidAccess, "that access is not allowed", {}},
    {kErrInvalidDrive, "no such drive", {}},
    {kErrNotSameDevice, "not on the same drive", {EXDEV}},
    {kErrNoMoreFiles, "no more files", {}},
    {kErrWriteFault, "write fault", {}},
    {kErrReadFault, "read fault", {}},
    // Also every host error that no row names.
    {kErrGeneralFailure, "input/output error", {EIO}},
    {kErrSharingViolation, "the file is busy", {EBUSY}},
    {kErrDiskFull, "the disk is full (no space left, a quota or a file size limit)", {ENOSPC, EFBIG, EDQUOT}},
    {kErrFileExists, "the file exists already", {}},
};

// The code a host error becomes (ENOENT: file not found; the caller that
// knows the file's directory is missing says path not found).
DosError dos_error_for_errno(int host_errno);
// What the code means, in the user's words; "DOS error N" for one without
// a row.
std::string dos_error_text(DosError error);

}  // namespace pc
