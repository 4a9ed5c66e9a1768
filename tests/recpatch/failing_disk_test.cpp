// The record patcher over a failing disk: every host read, write, seek,
// close and kernel copy of a whole copy pass fails in turn, in each way a
// disk can fail, with the rest after F10 copied inside the kernel and
// through a read and a write.
// Each run ends in the disk-error stop or cleanly with a whole copy; the
// input is never written, and no copy is ever silently short.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scan_codes.h"
#include "platform/scripted.h"
#include "recpatch/recpatch.h"
#include "tests/test_files.h"

namespace {

using pc::HostCall;
using pc::HostFault;

// Two full blocks of 640-byte records and a part of a third.
std::string input_bytes() {
  std::string s(64000 * 2 + 1000, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 % 251);
  return s;
}

struct Fault {
  const char* what;
  HostCall call;
  HostFault fault;
  bool stops;  // ends in the disk-error stop; otherwise the host call is made good
};

const Fault kFaults[] = {
    {"EIO on read", HostCall::Read, {EIO}, true},
    {"EINTR on read", HostCall::Read, {EINTR}, false},
    {"a read in parts", HostCall::Read, {0, 100}, false},
    {"ENOSPC on write", HostCall::Write, {ENOSPC}, true},
    {"EIO on write", HostCall::Write, {EIO}, true},
    {"EINTR on write", HostCall::Write, {EINTR}, false},
    {"a short write", HostCall::Write, {0, 100}, false},
    {"a write of nothing (a full disk)", HostCall::Write, {0, 0}, true},
    {"EIO on seek", HostCall::Seek, {EIO}, true},
    {"EIO on close", HostCall::Close, {EIO}, true},
    {"EINTR on close", HostCall::Close, {EINTR}, false},
    {"EIO on copy", HostCall::Copy, {EIO}, true},
    {"ENOSPC on copy", HostCall::Copy, {ENOSPC}, true},
    {"EINTR on copy", HostCall::Copy, {EINTR}, false},
    {"a copy in parts", HostCall::Copy, {0, 100}, false},
    // The read that follows decides where the end is.
    {"a copy of nothing", HostCall::Copy, {0, 0}, false},
    {"a copy the kernel declines", HostCall::Copy, {EXDEV}, false},
};

struct Outcome {
  bool disk_error;
  std::string input, copy;
  int calls[5] = {};  // of each kind, whether failed or not
};

// Runs a whole copy: XDAT4.TXT, defaults, a copy, F10 on the first record.
// fail: the kind and the number (from 1) of the call that fails; 0: none.
Outcome run(const Fault* fault, int nth, bool kernel) {
  pc::ScriptedMachine m;
  m.files().set_kernel_copy(kernel);
  const std::string input = input_bytes();
  put_file(m.path_on_c("XDAT4.TXT"), input);
  Outcome out;
  m.files().set_fault_hook([&](HostCall call) {
    const int n = ++out.calls[static_cast<int>(call)];
    if (fault && call == fault->call && n == nth) return fault->fault;
    return HostFault{};
  });
  m.push_text("4\r\r\r\r\r");
  m.push_keys({0x1559 /* Y */, pc::keys::kF10, pc::keys::kEnter /* for the disk-error box */});
  EXPECT_EQ(run_program(m, recpatch_main).exit_code, 0);
  m.files().set_fault_hook({});
  out.disk_error = m.row_text(11, 24, 18) == "Disk Routine Error";
  out.input = file_text(m.path_on_c("XDAT4.TXT"));
  out.copy = file_text(m.path_on_c("XDAT7.TXT"));
  EXPECT_EQ(out.input, input) << "the input was written";
  return out;
}

TEST(FaultInjection, EveryFailingCallOfACopyPassStopsOrIsMadeGood) {
  for (const bool kernel : {true, false}) {
    SCOPED_TRACE(kernel ? "kernel copy" : "read and write");
    const Outcome clean = run(nullptr, 0, kernel);
    ASSERT_FALSE(clean.disk_error);
    ASSERT_EQ(clean.copy, clean.input);
    // The first block read and appended, the rest copied in one run, in
    // the kernel or read and appended too; the input and the copy closed.
    const int through_memory = kernel ? 1 : 2;
    ASSERT_GE(clean.calls[static_cast<int>(HostCall::Read)], through_memory);
    ASSERT_GE(clean.calls[static_cast<int>(HostCall::Write)], through_memory);
    // The length, a seek for the read and for the append, two for the
    // copy: from where, and to the end.
    ASSERT_GE(clean.calls[static_cast<int>(HostCall::Seek)], 5);
    ASSERT_EQ(clean.calls[static_cast<int>(HostCall::Close)], 2);
    ASSERT_EQ(clean.calls[static_cast<int>(HostCall::Copy)] > 0, kernel);

    int runs = 0;
    for (const Fault& f : kFaults) {
      for (int nth = 1; nth <= clean.calls[static_cast<int>(f.call)]; ++nth) {
        SCOPED_TRACE(std::string(f.what) + " at call " + std::to_string(nth));
        const Outcome o = run(&f, nth, kernel);
        ++runs;
        EXPECT_EQ(o.disk_error, f.stops);
        // A copy that is not whole is never left without the disk-error box.
        if (!o.disk_error) {
          EXPECT_EQ(o.copy, o.input);
        }
      }
    }
    EXPECT_GE(runs, 20);
  }
}

}  // namespace
