/*
 * Turns the arguments into a CommandLine, or into one sentence saying why they are refused, and
 * prints the usage and help texts. Parsing stops at the first argument it can't take, and only a
 * line read to its end is checked for options that don't go together. Nothing is opened or printed
 * while parsing: the caller looks at the error first, then at what was asked. The help adds to the
 * program's own text the options and exit status shared by all programs, and where the manual page
 * is.
 */
#include "launch/command_line.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "launch/run_on_terminal.h"
#include "platform/visible_text.h"

namespace {

// What --help says the same way for every program.
constexpr const char* kOptionsAndStatus =
    "\n"
    "  --keys FILE    run without a terminal, the keys taken from FILE (-:\n"
    "                 standard input): key names (Enter, Esc, F10, Alt-9,\n"
    "                 Ctrl-A, ...), \"typed text\" in double quotes, bytes as\n"
    "                 0x1B, and # comments; the whole file is checked first\n"
    "  --record FILE  on the terminal, append every key pressed to FILE, as\n"
    "                 --keys reads them\n"
    "  --screen FILE  at the end, write the screen to FILE as 25 lines of UTF-8\n"
    "                 text (-: standard output, with --keys)\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0, also after an error it has shown; why it ended is said on\n"
    "standard error. 2 when it did not start: no terminal, an unusable TERM,\n"
    "a terminal too small that was left, a wrong argument, or a key file that\n"
    "cannot be read or holds a mistake (said as FILE:LINE:COLUMN: why). 3 when\n"
    "the keys of --keys ran out before the program's end. 1 when the screen\n"
    "file or the record could not be written whole.\n";

// Where the manual page is: man's, once installed; run from the build
// tree, whose man/ beside the program's directory holds the pages made for
// it, also the command that shows this build's page without installing
// (mandoc is among the build's packages; a minimal Debian has no man).
std::string manual_page_text(const char* name) {
  std::string text = std::string("Manual page: man ") + name + "\n";
  std::error_code ec;
  // The link leads to the running program's own file, whatever directory it was started from. With
  // an error code passed, a failure throws nothing and just leaves the first line as the whole
  // answer.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return text;
  // Two levels up from the program, then into man: /b/bin/prog gives /b/man/prog.1.
  const std::filesystem::path page = exe.parent_path().parent_path() / "man" / (std::string(name) + ".1");
  if (std::filesystem::is_regular_file(page, ec))
    text += "This build's, before installing: mandoc -l " + pc::visible_text(page.string()) + "\n";
  return text;
}

// Ties an option's spelling to the member it fills, so that one loop reads, checks and stores all
// of them; a further file option needs only its member and a row in the table.
struct FileOption {
  std::string_view name;
  std::optional<std::string> CommandLine::*value;
};
constexpr std::array<FileOption, 3> kFileOptions = {{
    {"--keys", &CommandLine::keys},
    {"--record", &CommandLine::record},
    {"--screen", &CommandLine::screen},
}};

std::string quoted(std::string_view arg) { return "'" + pc::visible_text(arg) + "'"; }

// The combinations that make no sense; empty when the line holds none.
std::string unworkable(const CommandLine& line) {
  if (line.keys && line.record) return "--record is for a session on the terminal, not one with --keys";
  if (line.record && *line.record == "-") return "--record -: standard output is the terminal; name a file";
  // With --keys there is no terminal session to share standard output with, so there "-" is
  // allowed.
  if (line.screen && *line.screen == "-" && !line.keys) {
    return "--screen -: without --keys standard output is the terminal; name a file";
  }
  return {};
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, char** argv) {
  ParsedCommandLine parsed;
  CommandLine& line = parsed.line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      // Counts the program's name too, so 2 means the option is the only argument; "--keys f
      // --help" is refused here as well.
      if (argc != 2) {
        parsed.error = "--help and --version stand alone";
        return parsed;
      }
      line.ask = arg == "--version" ? CommandLine::Ask::Version : CommandLine::Ask::Help;
      return parsed;
    }
    const FileOption* option = nullptr;
    std::optional<std::string_view> value;
    for (const FileOption& o : kFileOptions) {
      if (arg == o.name) {
        option = &o;
        // The next argument is taken as the file whatever it looks like: "--keys --screen" names a
        // file "--screen". Moving i on also keeps the outer loop from reading it as an option.
        if (i + 1 < argc) value = argv[++i];
      } else if (arg.size() > o.name.size() && arg.substr(0, o.name.size()) == o.name &&
                 arg[o.name.size()] == '=') {
        option = &o;
        // "--keys=" gives an empty value, refused below just as a missing one is.
        value = arg.substr(o.name.size() + 1);
      }
    }
    if (option == nullptr) {
      // A lone "-" or an empty argument is reported as a plain argument, not as an option.
      parsed.error = arg.size() > 1 && arg[0] == '-' ? "unknown option " + quoted(arg)
                                                     : "no arguments are taken: " + quoted(arg);
      return parsed;
    }
    const std::string name(option->name);
    if (!value || value->empty()) {
      parsed.error = name + " needs a file: " + name + " FILE";
      return parsed;
    }
    // A value already stored means the option came before, in either spelling: "--keys a --keys=b"
    // stops at the second.
    if (line.*(option->value)) {
      parsed.error = name + " is given twice";
      return parsed;
    }
    line.*(option->value) = std::string(*value);
  }
  // Checked after the loop because the options may come in any order.
  parsed.error = unworkable(line);
  return parsed;
}

void print_usage(const ProgramInfo& program, std::FILE* out) {
  std::fprintf(out, "Usage: %s [--keys FILE | --record FILE] [--screen FILE]\n", program.name);
  std::fprintf(out, "       %s --help | --version\n", program.name);
}

void print_help(const ProgramInfo& program, std::FILE* out) {
  print_usage(program, out);
  // Written with fputs, so a percent sign in the text is printed as it stands.
  std::fputs(program.help, out);
  std::fputs(kOptionsAndStatus, out);
  std::fputs(manual_page_text(program.name).c_str(), out);
}
