// Sessions without a terminal: the real programs run with --keys (no TERM,
// standard input /dev/null), each against the same keys on the scripted
// machine of the tests: the same copy byte for byte, the same printer
// bytes, the same last screen, the same end (3 when the keys ran out, and
// then no copy left looking complete). The bells, which a session without
// a terminal does not sound, are counted on the keys machine itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "applib/app.h"
#include "headscan/headscan.h"
#include "platform/scripted.h"
#include "platform/terminal/key_file.h"
#include "platform/terminal/keys_machine.h"
#include "platform/terminal/screen_text.h"
#include "recpatch/recpatch.h"
#include "tests/recpatch/recpatch_fixture.h"
#include "tests/test_files.h"

// Plays one key text twice and compares what is left behind. A table-driven case fills the child's
// drive directory and the scripted machine's drive C with the same files, lets run_with_keys start
// the built program as a child process, then has run_scripted feed the same text to the program's
// main function in this process. The scripted machine then supplies the expected screen, files and
// prompt text, while the tables fix the exit status and the main results independently. The last
// test drives a KeysMachine directly, since its bell count and leftover keys are read from the
// object.
extern char** environ;

namespace {

using recpatch_test::Bytes;
using recpatch_test::exists;
using recpatch_test::join;
using recpatch_test::pattern;
using recpatch_test::read_file;
using recpatch_test::slice;

struct Ran {
  // Stays -1 when the program could not be started, which matches no status in the tables, so a
  // failed start fails the case.
  int status = -1;
  std::string err;
};

// program --keys KEYS --screen SCREEN in dir, its drive C, with no
// terminal: TERM unset, standard input /dev/null; LPT1 as given.
Ran run_with_keys(const char* program, const std::string& dir, const std::string& keys, const std::string& screen,
                  const std::string& lpt1, const std::string& err) {
  // The caller's environment is passed on except for the terminal, printer and drive variables; a
  // DRIVE_D set in the developer's shell, for example, would otherwise reach the child.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view v = *e;
    if (v.starts_with("TERM=") || v.starts_with("LPT1=") || v.starts_with("DRIVE_")) continue;
    env.emplace_back(v);
  }
  env.push_back("DRIVE_C=" + dir);
  env.push_back("LPT1=" + lpt1);
  // The pointers are taken only once env is complete: a later emplace_back could move the strings
  // and leave earlier pointers dangling. The same holds for args and argv below.
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = {program, "--keys", keys, "--screen", screen};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child carries these actions out in the order they are added, so err is opened before the
  // change of directory. The program itself is looked up after it, so a relative program path
  // would be resolved against dir.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  Ran ran;
  if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // An end by signal becomes 128 plus its number, so a segmentation fault (signal 11) gives 139
    // and cannot be mistaken for the 0 or 3 the tables expect.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ran.err = file_text(err);
  return ran;
}

// The same keys on the scripted machine; true when they ran out.
bool run_scripted(pc::ScriptedMachine& m, const std::string& keys, const std::function<void(App&)>& body) {
  // A key text that does not parse fails the test but does not stop it: the body still runs, with
  // no keys pushed.
  const auto read = pc::parse_key_file(keys);
  EXPECT_TRUE(read) << keys;
  if (read) {
    for (const pc::FileKey& k : *read) m.push_key(k.key);
  }
  // The machine belongs to the caller and outlives the exception, so its screen, files and printed
  // bytes can still be examined at the point where the keys ran out.
  try {
    run_program(m, body);
  } catch (const pc::ScriptExhausted&) {
    return true;
  }
  return false;
}

// Rows 1-24: the title line holds the day's date, which the scripted
// machine does not have.
std::string below_title(const std::string& screen) { return screen.substr(screen.find('\n') + 1); }

constexpr size_t kRecord = 384;
constexpr size_t kRecords = 5;

// Keys up to the end of the opening questions. The fixed part answers the file, start and record
// size prompts, and the arguments answer view, change and write. With "Enter", "\"400\" Enter" and
// "\"Y\"" the result is "3" Enter Enter Enter Enter "400" Enter "Y".
std::string dialogue(const char* view, const char* change, const char* write) {
  return std::string("\"3\" Enter Enter Enter ") + view + " " + change + " " + write;
}

struct PatchCase {
  const char* name;
  std::string keys;
  int status;
  // An empty Bytes differs from nullopt: the file must exist and hold nothing. The value is not
  // consulted in cases where the keys run out.
  std::optional<Bytes> copy;  // XDAT7.TXT as it must end; nullopt: none
};

TEST(KeysSession, RecpatchWritesTheCopyTheScriptedMachineWrites) {
  const Bytes input = pattern(kRecord * kRecords);
  Bytes patched = input;
  // Offset 400 counts from 0 and lies in the second record, at byte 400 - 384 = 16 of it. The
  // first case types the same two numbers, 400 and 65.
  patched[400] = 65;
  const PatchCase kCases[] = {
      {"patch one byte and write the copy", dialogue("Enter", "\"400\" Enter", "\"Y\"") + " Enter \"65\" Enter", 0,
       patched},
      {"delete records", dialogue("Enter", "Enter", "\"Y\"") + "\nEnter F5 F5 F10", 0,
       join({slice(input, 0, kRecord), slice(input, 3 * kRecord, 5 * kRecord)})},
      {"leave at the file prompt", "Esc", 0, std::nullopt},
      {"leave at the start prompt", "\"3\" Enter Esc", 0, std::nullopt},
      {"leave at the record size prompt", "\"3\" Enter Enter Esc", 0, std::nullopt},
      {"leave at the view prompt", "\"3\" Enter Enter Enter Esc", 0, std::nullopt},
      {"leave at the change prompt", "\"3\" Enter Enter Enter Enter Esc", 0, std::nullopt},
      {"no copy, then leave the record view", dialogue("Enter", "Enter", "\"N\"") + " Esc", 0, std::nullopt},
      {"leave the record view: the copy keeps no block", dialogue("Enter", "Enter", "\"Y\"") + " Enter Esc", 0,
       Bytes{}},
      {"leave at the new value", dialogue("Enter", "\"10\" Enter", "\"Y\"") + " Esc", 0, Bytes{}},
      {"the keys run out at a prompt", "\"3\" Enter Enter", 3, std::nullopt},
      {"the keys run out in the record view", dialogue("Enter", "Enter", "\"Y\"") + " F5", 3, std::nullopt},
  };
  for (const PatchCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir drive("keys-c-");
    TempDir out("keys-out-");
    put_file(drive / "XDAT3.TXT", input);
    put_file(out / "session.keys", c.keys);
    const Ran ran = run_with_keys(RECPATCH_PROGRAM, drive.path(), out / "session.keys", out / "screen",
                                  out / "lpt1", out / "err");

    pc::ScriptedMachine m;
    put_file(m.path_on_c("XDAT3.TXT"), input);
    const bool ran_out = run_scripted(m, c.keys, recpatch_main);

    EXPECT_EQ(ran.status, c.status) << ran.err;
    // The line above checks the table; this one checks that the child and the scripted machine
    // agree on whether the keys ran out.
    EXPECT_EQ(ran.status, ran_out ? 3 : 0);
    EXPECT_EQ(file_text(out / "screen"), pc::screen_text(m));
    EXPECT_EQ(read_file(drive / "XDAT3.TXT"), input) << "the input was written";
    const std::string copy = m.path_on_c("XDAT7.TXT");
    if (ran_out) {
      // The copy being written is not left looking complete: it is set
      // aside under a name that says so, holding what the scripted
      // machine's copy holds, and named on standard error.
      EXPECT_FALSE(exists(drive / "XDAT7.TXT"));
      // Keys can run out before or after the copy is begun, so the scripted machine decides
      // whether a set-aside file is expected at all.
      EXPECT_EQ(exists(drive / "XDAT7.TXT.incomplete"), exists(copy));
      if (exists(copy)) {
        EXPECT_EQ(read_file(drive / "XDAT7.TXT.incomplete"), read_file(copy));
        EXPECT_NE(ran.err.find("XDAT7.TXT was not finished (the keys ran out)"), std::string::npos) << ran.err;
      }
      EXPECT_NE(ran.err.find("recpatch: the keys ran out at: " + pc::text_at_cursor(m) + "\n"), std::string::npos)
          << ran.err;
      continue;
    }
    EXPECT_EQ(exists(drive / "XDAT7.TXT"), exists(copy));
    // Both copies are held against the table as well, because comparing them only with each other
    // would miss a mistake the two runs share.
    if (c.copy) {
      EXPECT_EQ(read_file(drive / "XDAT7.TXT"), *c.copy);
      EXPECT_EQ(read_file(copy), *c.copy);
    } else {
      EXPECT_FALSE(exists(drive / "XDAT7.TXT"));
    }
  }
}

struct ScanCase {
  const char* name;
  std::string keys;
  int status;
  int pages;  // form feeds printed
};

TEST(KeysSession, HeadscanPrintsWhatTheScriptedMachinePrints) {
  const ScanCase kCases[] = {
      {"print one named document", "Down \"MINUTES.TXT\" Enter", 0, 1},
      {"scan the folder, then leave", "Enter \"0\" Enter\nEnter\nEsc", 0, 6},
      {"scan two files", "Enter \"2\" Enter Esc", 0, 2},
      {"the keys run out in the scan menu", "Enter", 3, 0},
      {"the keys run out after the scan", "Enter \"0\" Enter", 3, 6},
  };
  const std::string demo = DEMO_DIR;
  const std::vector<std::string> files = {"XDAT115.TXT", "XDAT116.TXT", "documents/ANNUAL.TXT",
                                          "documents/LETTER.TXT", "documents/MINUTES.TXT", "documents/PRICES.TXT"};
  for (const ScanCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir drive("keys-c-");
    TempDir out("keys-out-");
    pc::ScriptedMachine m;
    for (const std::string& f : files) {
      // Only the last part of the path is kept, so documents/MINUTES.TXT lands beside the menu
      // files in the root of both drives, where the first case names it as MINUTES.TXT.
      const std::string name = std::filesystem::path(f).filename();
      put_file(drive / name, file_text(demo + "/" + f));
      put_file(m.path_on_c(name), file_text(demo + "/" + f));
    }
    put_file(out / "session.keys", c.keys);
    const Ran ran = run_with_keys(HEADSCAN_PROGRAM, drive.path(), out / "session.keys", out / "screen",
                                  out / "pages.pcl", out / "err");
    const bool ran_out = run_scripted(m, c.keys, headscan_main);

    EXPECT_EQ(ran.status, c.status) << ran.err;
    EXPECT_EQ(ran.status, ran_out ? 3 : 0);
    const std::string printed(m.printed().begin(), m.printed().end());
    EXPECT_EQ(file_text(out / "pages.pcl"), printed);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), c.pages);
    // The title row is left out here, whereas the recpatch test compares the whole screen.
    EXPECT_EQ(below_title(file_text(out / "screen")), below_title(pc::screen_text(m)));
    if (ran_out) {
      EXPECT_NE(ran.err.find("headscan: the keys ran out at: " + pc::text_at_cursor(m) + "\n"), std::string::npos)
          << ran.err;
    }
  }
}

TEST(KeysSession, CountsTheBellsAndTellsTheKeysLeftOver) {
  TempDir drive("keys-c-");
  const Bytes input = pattern(kRecord * 2);
  put_file(drive / "XDAT3.TXT", input);
  pc::Settings settings;
  // Drives are indexed by letter from A, so C is entry 2.
  settings.drives['C' - 'A'] = drive.path();
  settings.lpt1 = pc::printer_destination(drive / "lpt1");
  // A start offset beyond the end: the bell, and the program ends.
  const std::string keys = "\"3\" Enter \"9999\" Enter Enter Enter";
  pc::KeysMachine machine(settings, *pc::parse_key_file(keys));
  run_program(machine, recpatch_main);
  pc::ScriptedMachine m;
  put_file(m.path_on_c("XDAT3.TXT"), input);
  run_scripted(m, keys, recpatch_main);
  EXPECT_EQ(machine.bells(), 1);
  EXPECT_EQ(machine.bells(), m.bells());
  EXPECT_FALSE(machine.ran_out_at());
  // Seven keys are used: 3, Enter, four 9s and Enter. The two Enters after them are never read,
  // because 9999 lies beyond the 768 bytes of input and the program ends.
  EXPECT_EQ(machine.keys_left(), 2u);
  // Columns count from 1 in the key text: "3" takes 1-3, Enter 5-9, "9999" 11-16 and the next
  // Enter 18-22, so the first unread key starts at 24.
  EXPECT_EQ(machine.next_key_place().column, 24);
}

}  // namespace
