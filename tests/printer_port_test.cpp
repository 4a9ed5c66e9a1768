#include "platform/printer_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "platform/pc.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

void put_all(pc::PrinterPort& port, const std::string& s) {
  for (unsigned char c : s) port.put(c);
}

// A scratch directory that is also $HOME, where LPT1.PCL goes; the print
// server, which LPT1 unset asks for a default queue, is a socket that is
// not there: no test prints on a real printer. (The print queue tests run
// a server of their own: tests/printing/.)
class PrinterPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& [name, old] : saved_) {
      if (const char* v = std::getenv(name)) old = v;
    }
    setenv("HOME", dir_.c_str(), 1);
    setenv("CUPS_SERVER", (dir_ / "no-print-server").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, old] : saved_) {
      if (old) setenv(name, old->c_str(), 1);
      else unsetenv(name);
    }
  }
  fs::path home_file() const { return dir_ / "LPT1.PCL"; }

  TempDir scratch_{"lpt1-test-"};
  fs::path dir_ = scratch_.path();
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"HOME", {}}, {"CUPS_SERVER", {}}};
};

TEST_F(PrinterPortTest, AFileIsAppendedToPageByPage) {
  const fs::path out = dir_ / "out.pcl";
  put_file(out, "old page\f");
  {
    pc::PrinterPort port(out.string());
    EXPECT_EQ(port.status(), pc::kPrinterNotBusy | pc::kPrinterSelected);
    put_all(port, "NAME\r\n\fHEAD");
    // The form feed sent the page; the rest waits.
    EXPECT_EQ(file_text(out), "old page\fNAME\r\n\f");
    port.flush();
    EXPECT_EQ(file_text(out), "old page\fNAME\r\n\fHEAD");
    put_all(port, "ING");
    EXPECT_EQ(port.finish(), "");  // a destination of the user's own: nothing to say
    EXPECT_EQ(file_text(out), "old page\fNAME\r\n\fHEADING");
    put_all(port, "LAST");
  }  // the end sends what is left
  EXPECT_EQ(file_text(out), "old page\fNAME\r\n\fHEADINGLAST");
  EXPECT_FALSE(fs::exists(home_file()));
}

TEST_F(PrinterPortTest, ACommandTakesTheBytesAndWhatItSaysIsShownAtTheEnd) {
  const fs::path out = dir_ / "piped.pcl";
  pc::PrinterPort port("|echo request queued; cat > '" + out.string() + "'");
  EXPECT_EQ(port.status(), pc::kPrinterNotBusy | pc::kPrinterSelected);
  put_all(port, std::string("A\0B\x1b&d0D\f", 9));
  put_all(port, "C");
  const std::string said = port.finish();
  EXPECT_EQ(file_text(out), std::string("A\0B\x1b&d0D\fC", 10));
  EXPECT_NE(said.find("said:\nrequest queued\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("instead"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(home_file()));
}

TEST_F(PrinterPortTest, ACommandThatFailsLeavesAllItWasSentInTheHomeFile) {
  // The command ends at once: the first page may sit unread in the pipe, the
  // second is more than a pipe holds and meets a closed pipe. Neither may
  // kill the program or be lost.
  pc::PrinterPort port("|exit 3");
  put_all(port, "PAGE 1\f");
  put_all(port, std::string(100000, 'x') + "\f");
  put_all(port, "PAGE 3\f");
  const std::string said = port.finish();
  EXPECT_EQ(file_text(home_file()), "PAGE 1\f" + std::string(100000, 'x') + "\fPAGE 3\f");
  EXPECT_NE(said.find("the command `exit 3` stopped taking the printer output"), std::string::npos) << said;
  EXPECT_NE(said.find("exit status 3"), std::string::npos) << said;
  EXPECT_NE(said.find("(100015 bytes) was appended to " + home_file().string() + " instead"), std::string::npos)
      << said;
}

TEST_F(PrinterPortTest, ACommandThatEndsBadlyAfterReadingEverythingIsReported) {
  const fs::path out = dir_ / "taken.pcl";
  pc::PrinterPort port("|cat > '" + out.string() + "'; echo no such queue >&2; exit 1");
  put_all(port, "PAGE\f");
  const std::string said = port.finish();
  EXPECT_EQ(file_text(out), "PAGE\f");
  EXPECT_EQ(file_text(home_file()), "PAGE\f");
  EXPECT_NE(said.find("ended with exit status 1"), std::string::npos) << said;
  EXPECT_NE(said.find("said:\nno such queue\n"), std::string::npos) << said;
}

TEST_F(PrinterPortTest, ADestinationThatCannotBeOpenedSendsThePagesHome) {
  const std::string bad = (dir_ / "no-such-dir" / "lp").string();
  pc::PrinterPort port(bad);
  EXPECT_EQ(port.status(), pc::kPrinterNotBusy | pc::kPrinterSelected);  // never hangs the program
  put_all(port, "PAGE\f");
  put_all(port, "MORE");
  const std::string said = port.finish();
  EXPECT_EQ(file_text(home_file()), "PAGE\fMORE");
  EXPECT_EQ(said, "LPT1: cannot open " + bad + ": No such file or directory\n" +
                      "LPT1: the printer output (9 bytes) was appended to " + home_file().string() +
                      " instead\n");
  // Once told, the end has nothing new to say.
  EXPECT_EQ(port.finish(), "");
}

TEST_F(PrinterPortTest, WhatNobodyAskedForIsSaidOnStderrAtTheEnd) {
  const std::string bad = (dir_ / "no-such-dir" / "lp").string();
  testing::internal::CaptureStderr();
  {
    pc::PrinterPort port(bad);
    put_all(port, "PAGE\f");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("LPT1: cannot open " + bad), std::string::npos) << err;
  EXPECT_NE(err.find("appended to " + home_file().string() + " instead"), std::string::npos) << err;
  EXPECT_EQ(file_text(home_file()), "PAGE\f");
}

TEST_F(PrinterPortTest, WhenTheHomeFileFailsTooTheLossIsCounted) {
  fs::create_directory(home_file());  // LPT1.PCL cannot be opened for writing
  const std::string bad = (dir_ / "no-such-dir" / "lp").string();
  pc::PrinterPort port(bad);
  put_all(port, "PAGE\f");
  const std::string said = port.finish();
  EXPECT_NE(said.find("cannot open " + bad), std::string::npos) << said;
  EXPECT_NE(said.find("5 bytes of printer output were lost: cannot open " + home_file().string() +
                      ": Is a directory"),
            std::string::npos)
      << said;
}

TEST_F(PrinterPortTest, UnsetItGoesToTheHomeDirectoryAndSaysWhere) {
  if (access("/dev/lp0", W_OK) == 0) GTEST_SKIP() << "this machine has a writable /dev/lp0";
  EXPECT_EQ(pc::default_printer_destination(), home_file().string());
  pc::PrinterPort port(std::nullopt);
  EXPECT_EQ(port.destination(), home_file().string());
  EXPECT_EQ(port.finish(), "");  // nothing printed, nothing created
  EXPECT_FALSE(fs::exists(home_file()));
  put_all(port, "PAGE\f");
  EXPECT_EQ(port.finish(), "LPT1: the printer output (5 bytes) was appended to " + home_file().string() +
                               "; set LPT1 to send it to a printer\n");
  EXPECT_EQ(file_text(home_file()), "PAGE\f");
}

TEST_F(PrinterPortTest, ACharacterDeviceThatIsNoParallelPortIsNeverBusy) {
  pc::PrinterPort port("/dev/null");
  EXPECT_EQ(port.status(), pc::kPrinterNotBusy | pc::kPrinterSelected);
  put_all(port, "PAGE\f");
  EXPECT_EQ(port.finish(), "");
}

}  // namespace
