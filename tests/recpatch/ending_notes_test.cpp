// Why the record patcher ended, as the user is told once the terminal is
// back: each refusal and stop, run whole on the scripted machine, with the
// note it leaves. The screens and the bell stay as the program defines
// them; the note names the cause, and the file by its host path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "applib/app.h"
#include "platform/scan_codes.h"
#include "platform/scripted.h"
#include "recpatch/recpatch.h"
#include "tests/ending_notes.h"
#include "tests/recpatch/recpatch_fixture.h"

namespace {

using namespace ending_test;
namespace keys = pc::keys;
using recpatch_test::kKeyN;
using recpatch_test::kKeyY;

// 768 bytes, which is two whole records at the 384 bytes that file 3 defaults to. The size matters
// to the cases: a start offset of 5000 lies beyond it, and the note quotes 768, while byte 10 and
// offset 100 fall inside the first record.
const auto kRecords3 = [](pc::ScriptedMachine& m) { put(m, "XDAT3.TXT", 384 * 2); };

// Typed text is used up prompt by prompt, so how many answers a case holds decides how far the
// dialogue gets before it stops.
TEST(EndingNotes, EachRefusalAndStopOfTheRecordPatcher) {
  // Each row gives a name, the files set up, the text typed, the keys pressed after it and the
  // note expected. An empty answer takes the default: "3\r100\r\r\r50\r" opens file 3, starts at
  // 100, keeps the default size and view, then asks for byte 50, which is refused because 50 is
  // below 100. An empty note means the operator left or the pass was completed.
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
         // The file has to exist, or the note would say "no such file" instead of "access denied".
         put(m, "XDAT3.TXT", 10);
         // Only after the file is written, since the mode takes away the right to write it.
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

TEST(EndingNotes, TheMemoryStopOfTheRecordPatcher) {
  // Room for one block of two.
  const auto one_block = [](pc::ScriptedMachine& m) {
    // In paragraphs of 16 bytes: segment numbers already count in them, while the stack's offset
    // is in bytes and is divided.
    constexpr uint32_t program = (pc::DosMemory::kStackSegment - pc::DosMemory::kPrefixSegment) +
                                 (pc::DosMemory::kStackOffset + 32u) / 16;
    // The first buffer leaves 4000 paragraphs, 4000 * 16 = 64000 bytes, one paragraph short of the
    // 64016 that the second needs.
    m.memory().set_pool_paragraphs(program + kBlockParagraphs + 4000);
  };
  // Nothing is typed because memory runs out before the first prompt; the single key answers the
  // wait after the error message.
  run_case({"a second block that does not fit", one_block, "", {kAnyKey},
            "ERROR-2: not enough memory for a buffer of 64016 bytes; the largest free block holds 64000"},
           recpatch_main);
}

}  // namespace
