// The DOS error words: host errors as their DOS code, each code in the
// user's words.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos_errors.h"
#include "platform/dos_result.h"

namespace {

// Host errors become their DOS code, and each code its words; an errno no
// row names (and none at all, which the table's padding must not match) is
// a general failure.
TEST(DosErrors, HostErrorsBecomeTheirCodeAndTheUsersWords) {
  struct Case {
    int host;
    pc::DosError code;
    const char* words;
  };
  const Case cases[] = {
      {EACCES, pc::kErrAccessDenied, "access denied (read-only, not a plain file, or no permission)"},
      {EBADF, pc::kErrAccessDenied, "access denied (read-only, not a plain file, or no permission)"},
      {ENOTDIR, pc::kErrPathNotFound, "no such directory or drive"},
      {EMFILE, pc::kErrTooManyOpenFiles, "too many open files"},
      {EFBIG, pc::kErrDiskFull, "the disk is full (no space left, a quota or a file size limit)"},
      {EXDEV, pc::kErrNotSameDevice, "not on the same drive"},
      {EIO, pc::kErrGeneralFailure, "input/output error"},
      {ENOMEDIUM, pc::kErrGeneralFailure, "input/output error"},
      {0, pc::kErrGeneralFailure, "input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(pc::dos_error_for_errno(c.host), c.code);
    EXPECT_EQ(pc::dos_error_text(c.code), c.words);
  }
  EXPECT_EQ(pc::dos_error_text(static_cast<pc::DosError>(99)), "DOS error 99");
  // A failure without a code is still a failure.
  EXPECT_FALSE(pc::DosResult::fail(pc::kErrNone).ok());
}

}  // namespace
