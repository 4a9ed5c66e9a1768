// Why a program ended, as the user is told once the terminal is back: each
// refusal and stop of both programs, run whole on the scripted machine,
// with the note it leaves. The screens and the bell stay as the programs
// define them; the note names the cause, and the file by its host path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

#include "applib/app.h"
#include "headscan/headscan.h"
#include "platform/scan_codes.h"
#include "platform/scripted.h"
#include "recpatch/recpatch.h"
#include "tests/headscan/headscan_fixture.h"
#include "tests/test_files.h"

namespace {

namespace keys = pc::keys;

constexpr uint16_t kKeyY = pc::key_for_char('Y');
constexpr uint16_t kKeyN = pc::key_for_char('N');
constexpr uint16_t kAnyKey = keys::kEnter;  // for a stop's box
const std::string kEsc(1, '\x1B');

// "{C}" in an expected note stands for drive C's directory.
std::string with_drive_c(std::string text, const std::string& c) {
  for (size_t at; (at = text.find("{C}")) != std::string::npos;) text.replace(at, 3, c);
  return text;
}

// Keys as typed text: "\x1B" is the Esc key.
void type(pc::ScriptedMachine& m, const std::string& text) {
  for (char ch : text) {
    if (ch == '\x1B') {
      m.push_key(keys::kEsc);
    } else {
      m.push_text(std::string(1, ch));
    }
  }
}

struct Case {
  const char* what;
  std::function<void(pc::ScriptedMachine&)> set_up;  // files on drive C
  std::string typed;
  std::vector<uint16_t> then;  // keys after the typed text
  std::string note;            // empty: nothing to tell
};

void put(pc::ScriptedMachine& m, const std::string& name, size_t bytes) {
  put_file(m.path_on_c(name), std::string(bytes, 'r'));
}

void run_case(const Case& c, const std::function<void(App&)>& program) {
  SCOPED_TRACE(c.what);
  pc::ScriptedMachine m;
  c.set_up(m);
  type(m, c.typed);
  for (uint16_t k : c.then) m.push_key(k);
  const Ended ended = run_program(m, program);
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(ended.note, with_drive_c(c.note, m.drive_c()));
  EXPECT_EQ(m.keys_left(), 0u) << "the program ended before its last key";
  EXPECT_EQ(m.sessions_ended(), 1);
}

const auto kNoFiles = [](pc::ScriptedMachine&) {};
const auto kRecords3 = [](pc::ScriptedMachine& m) { put(m, "XDAT3.TXT", 384 * 2); };

TEST(EndingNotes, EachRefusalAndStopOfTheRecordPatcher) {
  const Case cases[] = {
      {"a numbered file that is not there", kNoFiles, "9\r", {}, "XDAT9.TXT ({C}/XDAT9.TXT): no such file"},
      {"drive A's file that is not there", [](pc::ScriptedMachine&) {}, "A12\r", {kAnyKey},
       "Disk Routine Error: cannot open A:XDAT12.TXT (its directory or drive does not exist): "
       "no such directory or drive"},
      {"a file number that is not a number", kNoFiles, "abc\r", {}, "file number: not a number"},
      {"no file name typed", kNoFiles, "\r\r", {}, "no file name typed"},
      {"a named file that is not there", kNoFiles, "\rLOST.TXT\r", {}, "LOST.TXT ({C}/LOST.TXT): no such file"},
      {"a named directory", [](pc::ScriptedMachine& m) { mkdir(m.path_on_c("DOCS").c_str(), 0755); },
       "\rDOCS\r", {}, "DOCS ({C}/DOCS): access denied (read-only, not a plain file, or no permission)"},
      {"a read-only numbered file",
       [](pc::ScriptedMachine& m) {
         put(m, "XDAT3.TXT", 10);
         chmod(m.path_on_c("XDAT3.TXT").c_str(), 0444);
       },
       "3\r", {kAnyKey},
       "Disk Routine Error: cannot open XDAT3.TXT ({C}/XDAT3.TXT): "
       "access denied (read-only, not a plain file, or no permission)"},
      {"a start offset that is not a number", kRecords3, "3\rabc\r", {}, "start offset: not a number"},
      {"a start offset beyond the end", kRecords3, "3\r5000\r", {},
       "start offset 5000: beyond the end of the file (768 bytes)"},
      {"Esc at the start offset", kRecords3, "3\r" + kEsc, {}, "start offset: left with Esc"},
      {"an arrow at the record size", kRecords3, "3\r\r", {keys::kUp},
       "record size: left with a key that ends the field (only ENTER answers)"},
      {"a record size of 0", kRecords3, "3\r\r0\r", {}, "record size 0: not 1 to 64000"},
      {"a record size of -1", kRecords3, "3\r\r-1\r", {}, "record size -1: not 1 to 64000"},
      {"a view offset that is not a number", kRecords3, "3\r\r\r1x\r", {}, "view offset: not a number"},
      {"a byte to change before the start", kRecords3, "3\r100\r\r\r50\r", {},
       "byte to change 50: before the start offset 100"},
      {"a copy over its own input", [](pc::ScriptedMachine& m) { put(m, "XDAT7.TXT", 640); }, "7\r\r\r\r\r",
       {kKeyY}, "copy: XDAT7.TXT ({C}/XDAT7.TXT) is the input file, which the copy would empty"},
      {"a new byte value above 255", kRecords3, "3\r\r\r\r10\rY300\r", {},
       "new value of byte 10: 300 is not a number from 0 to 255; the copy keeps the records of the earlier blocks"},
      {"Esc at the file number: the operator left", kNoFiles, kEsc, {}, ""},
      {"Esc in the record view: the operator left", kRecords3, "3\r\r\r\r\r", {kKeyN, keys::kEsc}, ""},
      {"a whole pass with its copy", kRecords3, "3\r\r\r\r\r", {kKeyY, keys::kF10}, ""},
  };
  for (const Case& c : cases) run_case(c, recpatch_main);
}

TEST(EndingNotes, TheMemoryStopsOfBothPrograms) {
  // Room for one block of two.
  const auto one_block = [](pc::ScriptedMachine& m) {
    constexpr uint32_t program = (pc::DosMemory::kStackSegment - pc::DosMemory::kPrefixSegment) +
                                 (pc::DosMemory::kStackOffset + 32u) / 16;
    m.memory().set_pool_paragraphs(program + kBlockParagraphs + 4000);
  };
  run_case({"a second block that does not fit", one_block, "", {kAnyKey},
            "ERROR-2: not enough memory for a buffer of 64016 bytes; the largest free block holds 64000"},
           recpatch_main);
  run_case({"a program block that cannot be resized", [](pc::ScriptedMachine& m) { m.memory().fail_resize(true); },
            "", {kAnyKey}, "ERROR-1: the program's memory could not be set up"},
           headscan_main);
}

const std::string kWhereBasicFilesBelong =
    "the basic files XDAT115.TXT and XDAT116.TXT belong in drive C, {C} (DRIVE_C, or the current "
    "directory); sample basic files: ./demo.sh headscan in the sources, or the examples named in headscan(1)";

void put_menus(pc::ScriptedMachine& m, const BasicFileBytes& b) {
  put_file(m.path_on_c("XDAT115.TXT"), b.texts);
  put_file(m.path_on_c("XDAT116.TXT"), b.records);
}

TEST(EndingNotes, EachStopOfTheHeadingPrinter) {
  const BasicFileBytes good = headscan_test::sample_menus();
  const TestGroup one = {{"Other", field_at(1, 1)}};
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
  m.files().set_fault_hook([&failing](pc::HostCall call) {
    return failing && call == pc::HostCall::Read ? pc::HostFault{EIO} : pc::HostFault{};
  });
  m.push_key(keys::kDown);
  m.push_text("LETTER.TXT\r");
  m.push_key(kAnyKey);
  const Ended ended = run_program(m, headscan_main);
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(m.row_text(11, 24, 18), "Disk Routine Error");
  EXPECT_EQ(ended.note, "Disk Routine Error: cannot read " + m.path_on_c("LETTER.TXT") + ": input/output error");
}

}  // namespace
