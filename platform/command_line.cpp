/*
 * Reads a program's argv against its table of options and writes the usage, help and error texts.
 * read_command_line adds --help and --version to a copy of the table, then walks the arguments:
 * given_at matches one option with its value, through long_option for the "--" forms, and the
 * option's take gets the value at once. The first mistake ends the walk through wrong_argument,
 * and help or version through answer; both give the exit status. The help is laid out from the
 * same table, so a new option shows there by itself.
 */
#include "platform/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/version.h"
#include "platform/visible_text.h"

namespace pc {
namespace {

constexpr size_t kHelpWidth = 79;

std::string shown_arg(std::string_view arg) { return "'" + visible_text(arg) + "'"; }

// The option an argument "--typed..." names: the one of that name, or the
// one option whose name begins so.
Result<const Option*> long_option(std::span<const Option> all, std::string_view typed, std::string_view arg) {
  const Option* found = nullptr;
  std::string names;
  for (const Option& o : all) {
    if (o.name == typed) return &o;
    // "--=x" leaves an empty name, which would begin every option's; it is skipped and ends as an
    // unknown option.
    if (typed.empty() || o.name.substr(0, typed.size()) != typed) continue;
    names += std::string(names.empty() ? "" : ", ") + "'--" + std::string(o.name) + "'";
    found = found ? nullptr : &o;
  }
  if (names.empty()) return Failure{"unknown option " + shown_arg(arg)};
  if (!found) return Failure{"option " + shown_arg(std::string("--").append(typed)) + " is ambiguous: " + names};
  return found;
}

// An option on the line, its value, and how many arguments the two took.
struct Given {
  const Option* option;
  std::string_view value;
  int arguments;
};

// argv[i] must be at least two bytes long and begin with '-', which the caller has checked, since
// arg[1] is read at once.
Result<Given> given_at(std::span<const Option> all, int argc, char** argv, int i) {
  const std::string_view arg = argv[i];
  const Option* option = nullptr;
  std::optional<std::string_view> attached;  // a value in the same argument
  std::string shown;                         // the option in a message
  if (arg[1] == '-') {
    const size_t eq = arg.find('=');
    // The first '=' splits: in "--keys=a=b" it stands at 6, so the name is the 4 bytes from 2 and
    // the value is "a=b".
    const Result<const Option*> named = long_option(all, arg.substr(2, eq == arg.npos ? eq : eq - 2), arg);
    if (!named) return named.failure();
    option = *named;
    shown = "--" + std::string(option->name);
    if (eq != arg.npos) attached = arg.substr(eq + 1);
  } else {
    for (const Option& o : all) {
      if (o.letter != 0 && o.letter == arg[1]) option = &o;
    }
    // "-hx": no value follows a letter that takes none.
    if (!option || (option->value.empty() && arg.size() > 2)) return Failure{"unknown option " + shown_arg(arg)};
    shown = std::string("-") + arg[1];
    if (arg.size() > 2) attached = arg.substr(2);
  }
  if (option->value.empty()) {
    if (attached) return Failure{"option '" + shown + "' takes no value"};
    return Given{option, {}, 1};
  }
  // The empty value is cut from the end of arg, not a default view, so that its data() still
  // points at the argument's NUL as Option::take is told.
  if (option->value_optional) return Given{option, attached.value_or(arg.substr(arg.size())), 1};
  if (attached && !attached->empty()) return Given{option, *attached, 1};
  // "--keys= f" fails here and does not go on to take f. A separate value may begin with a dash:
  // "--keys -" names "-".
  if (attached || i + 1 >= argc || *argv[i + 1] == '\0') return Failure{"option '" + shown + "' needs a value"};
  return Given{option, argv[i + 1], 2};
}

std::string usage_text(const ProgramLine& program) {
  std::string text;
  std::string forms(program.forms);
  // Each form must end in a newline, because the loop below cuts at the next one and relies on
  // finding it.
  if (!forms.empty() && forms.back() != '\n') forms += '\n';
  forms += "--help | --version\n";
  const char* lead = "Usage: ";
  for (size_t at = 0; at < forms.size();) {
    const size_t end = forms.find('\n', at);
    text += lead + std::string(program.name) + " " + forms.substr(at, end - at) + "\n";
    lead = "       ";
    at = end + 1;
  }
  return text;
}

std::string option_label(const Option& o) {
  std::string label = o.letter != 0 ? std::string("-") + o.letter + ", " : "    ";
  label += "--" + std::string(o.name);
  if (!o.value.empty()) label += (o.value_optional ? "[=" : "=") + std::string(o.value) + (o.value_optional ? "]" : "");
  return label;
}

// One line an option: its forms, then what it does, wrapped in a column
// of its own.
std::string options_text(std::span<const Option> all) {
  size_t widest = 0;
  for (const Option& o : all) widest = std::max(widest, option_label(o).size());
  // Two blanks before the label and two after the widest: with a widest label of 17 the column is
  // 21, which leaves 58 of the 79 for words.
  const size_t column = 2 + widest + 2;
  std::string text;
  for (const Option& o : all) {
    std::string line = "  " + option_label(o);
    line.resize(column, ' ');
    size_t words = 0;
    for (size_t at = 0; at < o.help.size();) {
      const size_t end = std::min(o.help.find_first_of(" \n", at), o.help.size());
      const std::string_view word = o.help.substr(at, end - at);
      at = end + 1;
      if (word.empty()) continue;
      // The first word on a line is never wrapped, so one too long for the column runs over
      // instead of leaving an empty line.
      if (words > 0 && line.size() + 1 + word.size() > kHelpWidth) {
        text += line + "\n";
        line.assign(column, ' ');
        words = 0;
      }
      if (words++ > 0) line += ' ';
      line += word;
    }
    text += line + "\n";
  }
  return text;
}

// Where the manual page is: man's, once installed; run from the build
// tree, whose man/ beside the program's directory holds the pages made for
// it, also the command that shows this build's page without installing
// (mandoc is among the build's packages; a minimal Debian has no man).
std::string manual_page_text(std::string_view name) {
  std::string text = "Manual page: man " + std::string(name) + "\n";
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return text;
  const std::filesystem::path page = exe.parent_path().parent_path() / "man" / (std::string(name) + ".1");
  if (std::filesystem::is_regular_file(page, ec))
    text += "This build's, before installing: mandoc -l " + visible_text(page.string()) + "\n";
  return text;
}

std::string help_text(const ProgramLine& program, std::span<const Option> all) {
  return usage_text(program) + "\n" + program.about + "\n" + options_text(all) + "\n" + program.after +
         manual_page_text(program.name);
}

Arguments refused(const ProgramLine& program, const std::string& what) {
  return {{}, wrong_argument(program, what)};
}

}  // namespace

Arguments read_command_line(const ProgramLine& program, std::span<const Option> options, int argc, char** argv) {
  std::vector<Option> all(options.begin(), options.end());
  all.push_back({"help", 'h', {}, "show this help and exit", {}});
  all.push_back({"version", 0, {}, "show the version and exit", {}});
  // Taken after both push_backs, which may move the elements. given also points into all, so
  // nothing may be added to it from here on.
  const Option* const help = &all[all.size() - 2];
  const Option* const version = &all.back();

  Arguments args;
  std::vector<const Option*> given;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      args.operands.push_back(arg);
      continue;
    }
    const Result<Given> g = given_at(all, argc, argv, i);
    if (!g) return refused(program, g.failure().text());
    // The loop's own ++i steps over one argument, so an option with a separate value (2) adds 1
    // more.
    i += g->arguments - 1;
    const Option* const o = g->option;
    if (o == help || o == version) {
      if (argc != 2) return refused(program, "--help and --version stand alone");
      const std::string text = o == help ? help_text(program, all)
                                         : std::string(program.name) + " (Tollbrook utilities) " + kVersion + "\n";
      return {{}, answer(program.name, text)};
    }
    // Compared by table entry, so a prefix and the full name, or a letter and the name, count as
    // the same option.
    if (std::find(given.begin(), given.end(), o) != given.end())
      return refused(program, "option '--" + std::string(o->name) + "' is given twice");
    given.push_back(o);
    if (const Done taken = o->take(g->value); !taken) return refused(program, taken.failure().text());
  }
  return args;
}

int wrong_argument(const ProgramLine& program, const std::string& what) {
  // Copied because a string_view need not end in the NUL that %s wants. usage_text ends its last
  // line, so "Try" starts a new one.
  const std::string name(program.name);
  std::fprintf(stderr, "%s: %s\n%sTry '%s --help' for more information.\n", name.c_str(), what.c_str(),
               usage_text(program).c_str(), name.c_str());
  return kExitWrongArgument;
}

int answer(std::string_view name, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // stdout may be buffered, so a full disk can show only at the flush; ferror catches a write that
  // failed before it.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", std::string(name).c_str(), errno_text(errno).c_str());
  return 1;
}

}  // namespace pc
