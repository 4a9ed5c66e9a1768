/*
 * Turns argv into a SessionLine by way of a table of three options that each store their value in
 * line.options. pc::read_command_line fills them while it walks the line and may already give an
 * exit status; if not, operands are refused, then the combinations that workable rules out. The
 * options may be partly filled when exit_status is set, so a caller looks at exit_status first.
 */
#include "launch/session_options.h"

#include <string_view>

#include "launch/run_on_terminal.h"
#include "platform/command_line.h"
#include "platform/visible_text.h"

namespace {

// What --help says after the options, the same for every program.
constexpr const char* kExitStatus =
    "Exit status: 0, also after an error it has shown; why it ended is said on\n"
    "standard error. 2 when it did not start: no terminal, an unusable TERM,\n"
    "a terminal too small that was left, a wrong argument, or a key file that\n"
    "cannot be read or holds a mistake (said as FILE:LINE:COLUMN: why). 3 when\n"
    "the keys of --keys ran out before the program's end. 1 when the screen\n"
    "file or the record could not be written whole.\n";

// The combinations that make no sense.
pc::Done workable(const SessionOptions& o) {
  if (o.keys && o.record) return pc::Failure{"--record is for a session on the terminal, not one with --keys"};
  if (o.record && *o.record == "-") return pc::Failure{"--record -: standard output is the terminal; name a file"};
  // With --keys standard output is free: "--keys k --screen -" passes, "--screen -" alone does
  // not.
  if (o.screen && *o.screen == "-" && !o.keys)
    return pc::Failure{"--screen -: without --keys standard output is the terminal; name a file"};
  return {};
}

}  // namespace

SessionLine read_session_line(const ProgramInfo& program, int argc, char** argv) {
  SessionLine line;
  // The inner lambda holds a reference to the optional itself, a member of line, so the table may
  // be used only while line lives.
  const auto into = [](std::optional<std::string>& file) {
    return [&file](std::string_view value) {
      file = std::string(value);
      return pc::Done{};
    };
  };
  SessionOptions& o = line.options;
  const pc::Option options[] = {
      {"keys", 0, "FILE",
       "run without a terminal, the keys taken from FILE (-: standard input): key names (Enter, Esc, F10, "
       "Alt-9, Ctrl-A, ...), \"typed text\" in double quotes, bytes as 0x1B, and # comments; the whole file "
       "is checked first",
       into(o.keys)},
      {"record", 0, "FILE", "on the terminal, append every key pressed to FILE, as --keys reads them",
       into(o.record)},
      {"screen", 0, "FILE",
       "at the end, write the screen to FILE as 25 lines of UTF-8 text (-: standard output, with --keys)",
       into(o.screen)},
  };
  const pc::ProgramLine usage{program.name, "[--keys FILE | --record FILE] [--screen FILE]", program.help,
                              kExitStatus};
  const pc::Arguments args = pc::read_command_line(usage, options, argc, argv);
  // workable comes last because options stand in any order: in "--screen - --keys k" the first is
  // allowed only once the second has been read.
  if (args.exit_status) {
    line.exit_status = args.exit_status;
  } else if (!args.operands.empty()) {
    line.exit_status =
        pc::wrong_argument(usage, "no arguments are taken: '" + pc::visible_text(args.operands.front()) + "'");
  } else if (const pc::Done ok = workable(o); !ok) {
    line.exit_status = pc::wrong_argument(usage, ok.failure().text());
  }
  return line;
}
