#include "launch/run_on_terminal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "applib/app.h"
#include "platform/settings.h"
#include "platform/terminal/terminal.h"
#include "platform/visible_text.h"

namespace {

// What --help says the same way for every program on the terminal.
constexpr const char* kOptionsAndStatus =
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0, also after an error it has shown; why it ended is said on\n"
    "standard error. 2 when it did not start: no terminal, an unusable TERM,\n"
    "a terminal too small that was left, or a wrong argument.\n";

// Where the manual page is: man's, once installed; run from the build
// tree, whose man/ beside the program's directory holds the pages made for
// it, also the command that shows this build's page without installing
// (mandoc is among the build's packages; a minimal Debian has no man).
std::string manual_page_text(const char* name) {
  std::string text = std::string("Manual page: man ") + name + "\n";
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return text;
  const std::filesystem::path page = exe.parent_path().parent_path() / "man" / (std::string(name) + ".1");
  if (std::filesystem::is_regular_file(page, ec))
    text += "This build's, before installing: mandoc -l " + pc::visible_text(page.string()) + "\n";
  return text;
}

void usage(const ProgramInfo& program, std::FILE* out) {
  std::fprintf(out, "Usage: %s [--help | --version]\n", program.name);
}

// --help and --version answer on standard output; 1 when it cannot be
// written (a full disk), said as the tools say it.
int answered(const ProgramInfo& program) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program.name, std::strerror(errno));
  return 1;
}

}  // namespace

int run_on_terminal(const ProgramInfo& program, int argc, char** argv, const std::function<void(App&)>& body) {
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      usage(program, stdout);
      std::fputs(program.help, stdout);
      std::fputs(kOptionsAndStatus, stdout);
      std::fputs(manual_page_text(program.name).c_str(), stdout);
      return answered(program);
    }
    if (argc == 2 && arg == "--version") {
      std::printf("%s (Tollbrook utilities) %s\n", program.name, TOLLBROOK_VERSION);
      return answered(program);
    }
    const std::string shown = "'" + pc::visible_text(arg) + "'";
    std::string why = "no arguments are taken: " + shown;
    if (argc > 2) {
      why = "one argument at most, --help or --version";
    } else if (arg.size() > 1 && arg[0] == '-') {
      why = "unknown option " + shown;
    }
    std::fprintf(stderr, "%s: %s\n", program.name, why.c_str());
    usage(program, stderr);
    std::fprintf(stderr, "Try '%s --help' for more information.\n", program.name);
    return kExitNotStarted;
  }

  const pc::Settings settings = pc::Settings::from_environment();
  std::ostringstream refused;  // its outside words are shown as text already
  std::unique_ptr<pc::TerminalMachine> machine = pc::TerminalMachine::open(settings, refused);
  if (!machine) {
    std::istringstream lines(refused.str());
    for (std::string line; std::getline(lines, line);) std::cerr << program.name << ": " << line << "\n";
    return kExitNotStarted;
  }
  // The user's own words are shown as text, never as terminal controls.
  const auto tell = [&program](const std::string& why) {
    std::cerr << program.name << ": " << pc::visible_text(why) << "\n";
  };
  if (const std::optional<std::string> left = machine->wait_for_room()) {
    tell(*left);
    return kExitNotStarted;
  }
  try {
    std::string note;
    run_program(*machine, body, &note);
    // run_program has handed the terminal back.
    if (!note.empty()) tell(note);
  } catch (const std::exception& e) {
    // run_program has handed the terminal back before passing it on.
    tell(std::string("the program stopped on an error: ") + e.what());
  } catch (...) {
    tell("the program stopped on an unknown error");
  }
  return 0;
}
