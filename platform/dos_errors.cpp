/*
 * Looks up kDosErrors from a host errno to its DOS code and from a code to its words, and proves
 * at build time that no code or errno has two rows.
 */
#include "platform/dos_errors.h"

namespace pc {
namespace {

// Each code has one row, and each errno becomes one code.
constexpr bool one_row_each() {
  for (const DosErrorWords& a : kDosErrors) {
    for (const DosErrorWords& b : kDosErrors)
      if (&a != &b && a.code == b.code) return false;
    for (int e : a.host) {
      if (e == 0) continue;
      int rows = 0;
      for (const DosErrorWords& b : kDosErrors)
        for (int f : b.host)
          if (f == e) {
            // The break leaves only the innermost loop, so an errno repeated within one row counts
            // once.
            ++rows;
            break;
          }
      if (rows != 1) return false;
    }
  }
  return true;
}
static_assert(one_row_each(), "a code or an errno stands in two rows of kDosErrors");

}  // namespace

DosError dos_error_for_errno(int host_errno) {
  // 0 fills the unused places of a row, so without this test errno 0 would match the first row.
  if (host_errno != 0)
    for (const DosErrorWords& w : kDosErrors)
      for (int e : w.host)
        if (e == host_errno) return w.code;
  return kErrGeneralFailure;
}

std::string dos_error_text(DosError error) {
  for (const DosErrorWords& w : kDosErrors)
    if (w.code == error) return w.text;
  return "DOS error " + std::to_string(error);
}

}  // namespace pc
