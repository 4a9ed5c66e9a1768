// The menus tool as a user runs it: its command line, the files it reads
// and writes, and how it fails. Each failure is one line on standard error
// that names the file and the cause, with status 1; a build that fails
// leaves the basic files as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/version.h"
#include "tests/test_files.h"
#include "tools/menus/menu_text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string demo(const std::string& name) { return file_text(std::string(DEMO_DIR) + "/" + name); }

struct Invocation {
  Invocation(std::string where, std::vector<std::string> arguments)
      : dir(std::move(where)), args(std::move(arguments)) {}
  std::string dir;                 // where it runs
  std::vector<std::string> args;
  std::string in = "/dev/null";    // standard input; empty: closed
  std::string out;                 // standard output; empty: a file read back
  rlim_t file_limit = RLIM_INFINITY;
  bool unprivileged = false;       // without root's right to pass any directory
  std::string tool = MENUS_TOOL;
};

struct Ran {
  int status = -1;  // the exit status; -1 killed by a signal, -2 hung
  std::string out, err;
  // The single line a failure leaves on standard error.
  bool one_line() const { return !err.empty() && err.find('\n') == err.size() - 1; }
};

constexpr uid_t kNobody = 65534;

Ran run(const Invocation& r) {
  TempDir logs("menus-run-");
  const std::string out = r.out.empty() ? logs / "out" : r.out, err = logs / "err";
  std::vector<char*> argv{const_cast<char*>(r.tool.c_str())};
  for (const std::string& a : r.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const bool drop = r.unprivileged && geteuid() == 0;

  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(125);
    close(o);
    close(e);
    close(0);
    if (!r.in.empty() && open(r.in.c_str(), O_RDONLY) != 0) _exit(125);
    const rlimit limit{r.file_limit, r.file_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    if (drop && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(125);
    if (chdir(r.dir.c_str()) != 0) _exit(125);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Ran ran;
  int status = 0;
  // A bound that only catches a hang.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ran.status = -2;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ran.status != -2 && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  if (r.out.empty()) ran.out = file_text(out);
  ran.err = file_text(err);
  return ran;
}

// Every entry of a directory with its bytes (a link as its target's name).
std::vector<std::pair<std::string, std::string>> contents(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink())
      all.push_back({name, "-> " + fs::read_symlink(e.path()).string()});
    else
      all.push_back({name, e.is_regular_file() ? file_text(e.path().string()) : "(not a file)"});
  }
  std::sort(all.begin(), all.end());
  return all;
}

// A directory that everyone may enter, with the good bundled pair.
struct MenusDir : TempDir {
  MenusDir() : TempDir("menus-") {
    chmod(path().c_str(), 0755);
    put_file(*this / "XDAT115.TXT", demo("XDAT115.TXT"));
    put_file(*this / "XDAT116.TXT", demo("XDAT116.TXT"));
  }
};

// The tool where a user without privileges can run it.
std::string tool_for_everyone(const TempDir& dir) {
  const std::string copy = dir / "menus";
  fs::copy_file(MENUS_TOOL, copy, fs::copy_options::overwrite_existing);
  chmod(copy.c_str(), 0755);
  return copy;
}

TEST(MenusCommand, ShowFailsWithOneLineNamingTheFileAndTheCause) {
  MenusDir d;
  TempDir bin("menus-bin-");
  chmod(bin.path().c_str(), 0755);
  // Not searchable: root passes any directory, so the tool runs as a user
  // without privileges there.
  fs::create_directory(d / "closed");
  put_file(d / "closed/XDAT115.TXT", demo("XDAT115.TXT"));
  chmod((d / "closed").c_str(), 0);
  fs::create_symlink("loop", d / "loop");
  const std::string long_name(300, 'n');
  fs::create_directory(d / "fifo");
  mkfifo((d / "fifo/XDAT115.TXT").c_str(), 0644);  // no writer: a read would wait for ever
  fs::create_directory(d / "dir");
  fs::create_directory(d / "dir/xdat115.txt");
  fs::create_directory(d / "device");
  fs::create_symlink("/dev/zero", d / "device/XDAT115.TXT");
  const struct {
    std::string dir;
    std::string cause;
    bool unprivileged = false;
  } cases[] = {
      {"closed", "Permission denied", true},
      {"loop", "Too many levels of symbolic links"},
      {long_name, "File name too long"},
      {"fifo", "not a regular file"},
      {"dir", "not a regular file"},
      {"device", "not a regular file"},
      {"missing", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir.substr(0, 20));
    Invocation r(d.path(), {"show", c.dir});
    r.unprivileged = c.unprivileged;
    if (c.unprivileged) r.tool = tool_for_everyone(bin);
    const Ran ran = run(r);
    if (c.unprivileged && geteuid() == 0 && (ran.status == 125 || ran.status == 127) && ran.err.empty()) {
      std::cout << "note: no way to run the tool without privileges here (the temporary directory is"
                   " closed to others); not-searchable case left out\n";
      continue;
    }
    EXPECT_EQ(ran.status, 1);
    EXPECT_TRUE(ran.one_line()) << ran.err;
    const std::string file = c.dir == "dir" ? "dir/xdat115.txt" : c.dir + "/XDAT115.TXT";
    EXPECT_EQ(ran.err, "menus: cannot read " + file + ": " + c.cause + "\n");
    EXPECT_EQ(ran.out, "");
  }
  chmod((d / "closed").c_str(), 0755);
}

TEST(MenusCommand, BuildFailsOnInputItCannotReadOrUseAndLeavesTheGoodPair) {
  MenusDir d;
  fs::create_directory(d / "texts");
  const auto before = contents(d.path());
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string in;
    std::string err;
  } cases[] = {
      {"a directory as FILE", {"build", "texts"}, "/dev/null", "menus: cannot read texts: Is a directory"},
      {"a missing FILE", {"build", "none.txt"}, "/dev/null",
       "menus: cannot read none.txt: No such file or directory"},
      {"standard input closed", {"build"}, "", "menus: cannot read standard input: Bad file descriptor"},
      {"a directory on standard input", {"build", "-"}, d.path(), "menus: cannot read standard input: Is a directory"},
      {"a file that fails to read", {"build", "/proc/self/mem"}, "/dev/null",
       "menus: cannot read /proc/self/mem: Input/output error"},
      {"an empty FILE", {"build", "/dev/null"}, "/dev/null",
       "menus: /dev/null: no group 3: headscan's home menu is group 3 of the files"},
      {"empty standard input", {"build"}, "/dev/null",
       "menus: standard input: no group 3: headscan's home menu is group 3 of the files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Invocation r(d.path(), c.args);
    r.in = c.in;
    const Ran ran = run(r);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, c.err + "\n");
    EXPECT_EQ(contents(d.path()), before);
  }
}

TEST(MenusCommand, OutputThatCannotBeWrittenIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  MenusDir d;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"show"}, {"--help"}, {"--version"}}) {
    SCOPED_TRACE(args[0]);
    Invocation r(d.path(), args);
    r.out = "/dev/full";
    const Ran ran = run(r);
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "menus: cannot write standard output: No space left on device\n");
  }
}

// 250 fields make file 116 longer than the 4 KB a file may grow to below.
std::string large_menus() {
  std::string text = "group\nfield \"a\"\ngroup\nfield \"b\"\ngroup\nfield \"Home\"\ngroup\n";
  for (int i = 0; i < 247; ++i) text += "field \"f" + std::to_string(i) + "\" label 5,16\n";
  return text;
}

TEST(MenusCommand, BuildWritesBothFilesAsideThenRenamesThem) {
  MenusDir d;
  put_file(d / "large.txt", large_menus());
  const auto before = contents(d.path());
  // A disk that fills: a file may not grow beyond 4 KB.
  Invocation limited(d.path(), {"build", "large.txt"});
  limited.file_limit = 4096;
  const Ran full = run(limited);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "menus: cannot write XDAT116.TXT: File too large\n");
  EXPECT_EQ(contents(d.path()), before);

  // A link named XDAT115.TXT is replaced by the file; what it named is kept.
  TempDir elsewhere("menus-target-");
  put_file(elsewhere / "target", "keep");
  fs::remove(d / "XDAT115.TXT");
  fs::create_symlink(elsewhere / "target", d / "XDAT115.TXT");
  chmod((d / "XDAT116.TXT").c_str(), 0640);
  const Ran built = run(Invocation(d.path(), {"build", "large.txt"}));
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "");
  const auto expected = menus::build_menus(large_menus());
  ASSERT_TRUE(expected.ok()) << expected.failure().reason;
  EXPECT_FALSE(fs::is_symlink(d / "XDAT115.TXT"));
  EXPECT_EQ(file_text(d / "XDAT115.TXT"), expected->texts);
  EXPECT_EQ(file_text(d / "XDAT116.TXT"), expected->records);
  EXPECT_EQ(file_text(elsewhere / "target"), "keep");
  // The files replaced keep their permissions; nothing else is left behind.
  EXPECT_EQ(fs::status(d / "XDAT116.TXT").permissions(), fs::perms(0640));
  EXPECT_EQ(contents(d.path()).size(), before.size());
}

TEST(MenusCommand, TheCommandLine) {
  MenusDir d;
  const Ran help = run(Invocation(d.path(), {"--help"}));
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: menus show [DIR]\n", 0), 0u);
  const Ran version = run(Invocation(d.path(), {"--version"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("menus (Tollbrook utilities) ") + pc::kVersion + "\n");
  const struct {
    std::vector<std::string> args;
    std::string first_line;
  } wrong[] = {
      {{}, "menus: a command is missing"},
      {{"list"}, "menus: unknown command list"},
      {{"show", "-q"}, "menus: unknown option '-q'"},
      {{"build", "a", "b"}, "menus: too many arguments"},
      {{"--helpme"}, "menus: unknown option '--helpme'"},
      {{"--he\x1B[2J"}, "menus: unknown option '--he\\x1B[2J'"},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.first_line);
    const Ran ran = run(Invocation(d.path(), w.args));
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), w.first_line);
    EXPECT_NE(ran.err.find("\nUsage: menus show [DIR]\n"), std::string::npos);
    EXPECT_EQ(ran.out, "");
  }

  // "--" ends the options: show the current directory, or one whose name
  // begins with "-".
  const std::string shown = *menus::show_menus({demo("XDAT115.TXT"), demo("XDAT116.TXT")});
  const Ran dashes = run(Invocation(d.path(), {"show", "--"}));
  EXPECT_EQ(dashes.status, 0) << dashes.err;
  EXPECT_EQ(dashes.out, shown);
  fs::create_directory(d / "-odd");
  fs::copy(d / "XDAT115.TXT", d / "-odd/xdat115.txt");  // found in any case
  fs::copy(d / "XDAT116.TXT", d / "-odd/XDAT116.TXT");
  const Ran odd = run(Invocation(d.path(), {"show", "--", "-odd"}));
  EXPECT_EQ(odd.status, 0) << odd.err;
  EXPECT_EQ(odd.out, shown);

  // A refused text writes nothing; a good one from standard input or "-"
  // writes both files.
  TempDir empty("menus-");
  put_file(empty / "bad.txt", "group\nfield \"<\"\n");
  const Ran bad = run(Invocation(empty.path(), {"build", "bad.txt"}));
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "menus: bad.txt:2: a label cannot begin with < or \\x1A: either would end the group\n");
  EXPECT_EQ(contents(empty.path()).size(), 1u);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"build"}, {"build", "-"}}) {
    fs::remove(empty / "XDAT115.TXT");
    Invocation r(empty.path(), args);
    r.in = DEMO_DIR "/menus.txt";
    const Ran good = run(r);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(file_text(empty / "XDAT115.TXT"), demo("XDAT115.TXT"));
    EXPECT_EQ(file_text(empty / "XDAT116.TXT"), demo("XDAT116.TXT"));
  }
  const Ran none = run(Invocation(empty.path(), {"show", "bad.txt"}));
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "menus: cannot read bad.txt/XDAT115.TXT: Not a directory\n");
}

}  // namespace
