// Why the heading printer ended, as the user is told once the terminal is
// back: each stop, run whole on the scripted machine, with the note it
// leaves, the file by its host path and where the basic files belong.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "applib/app.h"
#include "headscan/headscan.h"
#include "platform/scan_codes.h"
#include "platform/scripted.h"
#include "tests/ending_notes.h"
#include "tests/headscan/headscan_fixture.h"
#include "tests/test_files.h"

namespace {

using namespace ending_test;
namespace keys = pc::keys;

// No basic files are put on drive C here, yet the note names memory: the resize is tried before
// the files are looked for.
TEST(EndingNotes, TheMemoryStopOfTheHeadingPrinter) {
  run_case({"a program block that cannot be resized", [](pc::ScriptedMachine& m) { m.memory().fail_resize(true); },
            "", {kAnyKey}, "ERROR-1: the program's memory could not be set up"},
           headscan_main);
}

// Shared by the two missing-file cases; the damaged, short and read-only cases expect other
// advice. {C} stands for drive C's host directory.
const std::string kWhereBasicFilesBelong =
    "the basic files XDAT115.TXT and XDAT116.TXT belong in drive C, {C} (DRIVE_C, or the current "
    "directory); sample basic files: ./demo.sh headscan in the sources, or the examples named in headscan(1)";

// Writes the bytes as given, without checking them, so a case can pass a cut text file or too few
// groups.
void put_menus(pc::ScriptedMachine& m, const BasicFileBytes& b) {
  put_file(m.path_on_c("XDAT115.TXT"), b.texts);
  put_file(m.path_on_c("XDAT116.TXT"), b.records);
}

TEST(EndingNotes, EachStopOfTheHeadingPrinter) {
  const BasicFileBytes good = headscan_test::sample_menus();
  // Two copies of this one-field group make basic files of 2 groups, one short of group 3, the
  // home menu, so the note reads "Menu Group Missing 3".
  const TestGroup one = {{"Other", field_at(1, 1)}};
  // Each stop with a message takes one key to answer it. Esc at the home menu is an ordinary way
  // out, so its expected note is empty. The lambdas hold good and one by reference, so both must
  // outlive the loop below.
  const Case cases[] = {
      {"no basic files", kNoFiles, "", {kAnyKey},
       "Basic File Missing 115: XDAT115.TXT ({C}/XDAT115.TXT): no such file; " + kWhereBasicFilesBelong},
      {"no file 116", [&](pc::ScriptedMachine& m) { put_file(m.path_on_c("XDAT115.TXT"), good.texts); }, "",
       {kAnyKey}, "Basic File Missing 116: XDAT116.TXT ({C}/XDAT116.TXT): no such file; " + kWhereBasicFilesBelong},
      {"a file 115 without its end mark",
       [&](pc::ScriptedMachine& m) { put_menus(m, {good.texts.substr(0, good.texts.size() - 1), good.records}); },
       "", {kAnyKey},
       "Basic File Damaged 115: XDAT115.TXT ({C}/XDAT115.TXT): No end mark (1Ah) after the last text; "
       "menus show and menus build show the basic files as text and make them again (menus(1))"},
      {"no home menu", [&](pc::ScriptedMachine& m) { put_menus(m, basic_file_bytes({one, one})); }, "", {kAnyKey},
       "Menu Group Missing 3: the basic files XDAT115.TXT ({C}/XDAT115.TXT) and XDAT116.TXT hold 2 groups; "
       "menus show lists them (menus(1))"},
      {"a read-only basic file",
       [&](pc::ScriptedMachine& m) {
         // Written before the chmod, while file 116 can still be created. File 115 stays writable,
         // so the open that fails is that of 116.
         put_menus(m, good);
         chmod(m.path_on_c("XDAT116.TXT").c_str(), 0444);
       },
       "", {kAnyKey},
       "Disk Routine Error: cannot open XDAT116.TXT ({C}/XDAT116.TXT): "
       "access denied (read-only, not a plain file, or no permission)"},
      {"Esc at the home menu: the operator left", [&](pc::ScriptedMachine& m) { put_menus(m, good); }, "",
       {keys::kEsc}, ""},
  };
  for (const Case& c : cases) run_case(c, headscan_main);
}

TEST(EndingNotes, ADiskErrorWhileADocumentIsReadNamesTheDocument) {
  pc::ScriptedMachine m;
  put_menus(m, headscan_test::sample_menus());
  put_file(m.path_on_c("LETTER.TXT"), "Dear Sir\r\n");
  // Reads fail once the menu is up: the basic files are in.
  bool failing = false;
  m.on_key_wait = [&failing](pc::ScriptedMachine&) { failing = true; };
  // Only Read calls fail, with EIO; opening still works, so the note says "cannot read" and not
  // "cannot open".
  m.files().set_fault_hook([&failing](pc::HostCall call) {
    return failing && call == pc::HostCall::Read ? pc::HostFault{EIO} : pc::HostFault{};
  });
  // Down goes from Scan Directory to the Print Document field, the carriage return enters the
  // name, and the last key answers the error box.
  m.push_key(keys::kDown);
  m.push_text("LETTER.TXT\r");
  m.push_key(kAnyKey);
  const Ended ended = run_program(m, headscan_main);
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(m.row_text(11, 24, 18), "Disk Routine Error");
  EXPECT_EQ(ended.note, "Disk Routine Error: cannot read " + m.path_on_c("LETTER.TXT") + ": input/output error");
}

}  // namespace
