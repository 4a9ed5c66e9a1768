// menus: the menus of the heading printer's basic files as readable text.
//   menus show [DIR]     describes XDAT115.TXT and XDAT116.TXT of DIR
//   menus build [FILE]   makes them in the current directory from the text
// Exit status: 0 done, 1 a file or the text refused (one line on standard
// error names the file and the cause), 2 a wrong argument.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>

#include "platform/command_line.h"
#include "platform/visible_text.h"
#include "tools/menus/menu_files.h"
#include "tools/menus/menu_text.h"

namespace {

constexpr const char* kAbout =
    "The heading printer's menus live in two basic files, XDAT115.TXT (the\n"
    "labels, in groups) and XDAT116.TXT (a 20-byte record for each label).\n"
    "\n"
    "  show [DIR]    writes a text description of the two files of DIR (default:\n"
    "                the current directory; names in any case) on standard output:\n"
    "                one block per group, one line per field.\n"
    "  build [FILE]  reads such a text from FILE (default, or -: standard input)\n"
    "                and writes XDAT115.TXT and XDAT116.TXT into the current\n"
    "                directory, each beside the old one first, then in its place.\n"
    "                A text that breaks a limit of the files or that headscan\n"
    "                could not show (no group 3 or 4, a place off the screen, more\n"
    "                than 6 exit keys, a label with BEL, BS, LF, CR or ESC) is\n"
    "                refused with its line number and the reason, and nothing is\n"
    "                written.\n"
    "\n"
    "A field line, words in any order, those left out 0:\n"
    "  field \"LABEL\" label ROW,COL value ROW,COL width W link L flags HH skip S\n"
    "        data OFFSET base B pre SLOT accept SLOT display SLOT exit COUNT HH...\n"
    "Flags and exit keys are bytes in hex (04 underlines the value on the printer,\n"
    "1B among the exit keys lets Esc leave the menu); the rest is decimal, 0-255\n"
    "(rows 0-24, columns 0-79, exit-key count 0-6). Lines \"group N\" start each\n"
    "group; \"#\" starts a comment.\n";

// Returning the status lets a caller end with "return failed(...)". The line goes out as given, so
// a name in it must have its control bytes escaped by the caller, as show and build do.
int failed(const std::string& line) {
  std::fprintf(stderr, "menus: %s\n", line.c_str());
  return 1;
}

// An output that cannot be written in full, on a full disk for example, ends in status 1, so a
// script does not take a cut description for a whole one.
int put_out(const std::string& text) {
  const pc::Done put = menus::write_output(text);
  return put ? 0 : failed(put.failure().text());
}

// The description is made completely before any of it is output: a fault in either file leaves
// standard output empty.
int show(const std::string& dir) {
  const pc::Result<menus::BasicFileBytes> files = menus::read_basic_files(dir);
  if (!files) return failed(files.failure().text());
  const pc::Result<std::string> shown = menus::show_menus(*files);
  // This failure names only XDAT115.TXT or XDAT116.TXT, so the directory is put in front; one from
  // read_basic_files already carries the path.
  if (!shown) return failed(pc::visible_text(dir) + ": " + shown.failure().text());
  return put_out(*shown);
}

// A null file stands for standard input; read_text and text_name both take it so, which keeps the
// messages in step with what was read.
int build(const char* file) {
  const pc::Result<std::string> text = menus::read_text(file);
  if (!text) return failed(text.failure().text());
  const pc::Result<menus::BasicFileBytes, menus::TextRefusal> built = menus::build_menus(*text);
  if (!built) {
    const menus::TextRefusal& refused = built.failure();
    const std::string line = refused.line > 0 ? ":" + std::to_string(refused.line) : "";
    return failed(menus::text_name(file) + line + ": " + refused.reason);
  }
  // Only a text that build_menus accepted gets this far, so a refused one leaves the old pair of
  // files untouched.
  if (const pc::Done written = menus::write_basic_files(*built); !written) return failed(written.failure().text());
  return 0;
}

int run(int argc, char** argv) {
  const pc::ProgramLine line{"menus", "show [DIR]\nbuild [FILE]", kAbout,
                              "Exit status: 0 done, 1 files or text refused, or the output not written,\n"
                              "2 wrong arguments.\n"};
  const pc::Arguments args = pc::read_command_line(line, {}, argc, argv);
  // A status set by the parser ends the run before the operands are looked at.
  if (args.exit_status) return *args.exit_status;
  // This check must come before front(), which needs at least one operand.
  if (args.operands.empty()) return pc::wrong_argument(line, "a command is missing");
  const std::string_view command = args.operands.front();
  if (command != "show" && command != "build")
    return pc::wrong_argument(line, "unknown command " + pc::visible_text(command));
  if (args.operands.size() > 2) return pc::wrong_argument(line, "too many arguments");
  // The pointer is passed on as a C string, so the operand has to run to the NUL that ends its
  // argument.
  const char* operand = args.operands.size() == 2 ? args.operands[1].data() : nullptr;
  // The defaults differ: show falls back to the current directory, build to null and so to
  // standard input. A "-" means standard input to build, but a directory of that name to show.
  return command == "show" ? show(operand ? operand : ".") : build(operand);
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit is then a write that fails, reported like a full disk.
  signal(SIGXFSZ, SIG_IGN);
  // An exception from either command, such as a failed allocation, becomes a message and status 1
  // instead of ending the process abnormally.
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    return failed(std::string("stopped: ") + e.what());
  }
}
