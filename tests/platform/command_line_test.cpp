// The one command-line unit every program and tool reads its line with:
// options by name, prefix and letter, their values, operands, what a wrong
// line says, and --help's option list.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/version.h"

namespace {

// A tool with a flag, an option with a value and a letter, and one that
// shares a prefix with it.
struct Tool {
  bool fast = false;
  std::string out;
  std::string paper;
  // Each handler that stores a value captures this, so a Tool has to stay where it was built: in a
  // copy, the handlers would still write to the first object.
  std::vector<pc::Option> options{
      {"fast", 0, {}, "do it fast", [this](std::string_view) { return (fast = true, pc::Done{}); }},
      {"output", 'o', "OUT", "write to OUT",
       [this](std::string_view v) {
         // Assigning through data() reads up to the terminating NUL, not to the view's length.
         // With "--output=a=b" the view starts after the first "=", so out becomes "a=b".
         out = v.data();  // a value runs to its argument's end
         return pc::Done{};
       }},
      {"outline", 0, "SIZE", "an outline", [](std::string_view) { return pc::Done{}; }},
      {"paper", 0, "NAME", "the paper",
       [this](std::string_view v) -> pc::Done {
         // A handler can refuse a value itself; its Failure text is then reported like the
         // parser's own complaints, with the usage and status 2.
         if (v == "none") return pc::Failure{"no paper 'none'"};
         paper = v;
         return {};
       }},
  };
  pc::ProgramLine line{"tool", "[--fast] [-o OUT] [FILE...]", "About the tool.\n", "Exit status: 0.\n"};
};

struct Read {
  pc::Arguments args;  // its operands are gone with read's arguments
  std::vector<std::string> operands;
  std::string out, err;
};

// Runs the parser on words as main would get them. They are taken by value because argv needs
// writable strings, and the program's name goes in front as argv[0].
Read read(Tool& tool, std::vector<std::string> words) {
  words.insert(words.begin(), "tool");
  std::vector<char*> argv;
  // The pointers are taken only after the insert above, which may move the strings. Nothing may
  // change words from here until the operands are copied.
  for (std::string& w : words) argv.push_back(w.data());
  // The closing null pointer is not counted in argc: for {"-o", "a"} argc is 3 and argv holds four
  // pointers.
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Read r{pc::read_command_line(tool.line, tool.options, static_cast<int>(words.size()), argv.data()), {}, {}, {}};
  r.operands.assign(r.args.operands.begin(), r.args.operands.end());
  // Fetching the text also ends the capture. Both streams must be fetched on each call, since
  // gtest allows one capture per stream at a time and the next read starts new ones.
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

TEST(CommandLine, OptionsByNamePrefixAndLetterWithTheirValues) {
  const struct {
    std::vector<std::string> words;
    std::string out;
    std::vector<std::string> operands;
  } cases[] = {
      {{"--output", "a", "b"}, "a", {"b"}},
      {{"--output=a=b"}, "a=b", {}},
      {{"--outp", "a"}, "a", {}},  // a prefix only it has
      {{"-o", "a"}, "a", {}},
      {{"-oa"}, "a", {}},
      {{"-o", "-"}, "-", {}},                                 // a value may begin with "-"
      {{"x", "--fast", "-", "y"}, "", {"x", "-", "y"}},       // options among the operands
      {{"--", "--fast", "-o"}, "", {"--fast", "-o"}},         // "--" ends the options
      {{"--fast", "--", "--"}, "", {"--"}},
  };
  for (const auto& c : cases) {
    // A new Tool for each case, or a value stored by the case before would still be in out.
    Tool tool;
    const Read r = read(tool, c.words);
    SCOPED_TRACE(c.words.front());
    EXPECT_FALSE(r.args.exit_status) << r.err;
    EXPECT_EQ(tool.out, c.out);
    EXPECT_EQ(r.operands, c.operands);
  }
  Tool tool;
  // "fa" begins only one option's name, so it is enough for --fast.
  EXPECT_FALSE(read(tool, {"--fa", "--paper", "a4"}).args.exit_status);
  EXPECT_TRUE(tool.fast);
  EXPECT_EQ(tool.paper, "a4");
}

TEST(CommandLine, AWrongLineIsSaidWithTheUsageAndStatus2) {
  // In "-of" the f is the value of -o, so only "-fx" is wrong there. "--out" begins both --output
  // and --outline, while "-oa" and "--output" count as the same option given twice.
  const struct {
    std::vector<std::string> words;
    std::string said;
  } cases[] = {
      {{"--no-such=x"}, "unknown option '--no-such=x'"},
      {{"--fast\x1b[2J"}, "unknown option '--fast\\x1B[2J'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-of", "-fx"}, "unknown option '-fx'"},
      {{"--=a"}, "unknown option '--=a'"},
      {{"--out", "a"}, "option '--out' is ambiguous: '--output', '--outline'"},
      {{"--fast=1"}, "option '--fast' takes no value"},
      {{"--he="}, "option '--help' takes no value"},
      {{"--output"}, "option '--output' needs a value"},
      {{"--output="}, "option '--output' needs a value"},
      {{"-o", ""}, "option '-o' needs a value"},
      {{"-o"}, "option '-o' needs a value"},
      {{"-oa", "--output", "b"}, "option '--output' is given twice"},
      {{"--paper=none"}, "no paper 'none'"},
      {{"--help", "--version"}, "--help and --version stand alone"},
      {{"x", "--help"}, "--help and --version stand alone"},
  };
  for (const auto& c : cases) {
    Tool tool;
    const Read r = read(tool, c.words);
    EXPECT_EQ(r.args.exit_status, 2) << c.said;
    // Complaints and their usage go to stderr alone, so output piped elsewhere stays free of them.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tool: " + c.said +
                         "\nUsage: tool [--fast] [-o OUT] [FILE...]\n"
                         "       tool --help | --version\n"
                         "Try 'tool --help' for more information.\n");
  }
}

TEST(CommandLine, HelpAndVersionAnswerAlone) {
  Tool tool;
  const Read version = read(tool, {"--version"});
  EXPECT_EQ(version.args.exit_status, 0);
  EXPECT_EQ(version.out, std::string("tool (Tollbrook utilities) ") + pc::kVersion + "\n");
  // Every option in a column of its own, the letters first, the text wrapped
  // in the column.
  tool.options[0].help =
      "do it fast, which takes so many words to say that they go on to a second line and a third one, "
      "all in the column of the help texts";
  const Read help = read(tool, {"-h"});
  EXPECT_EQ(help.args.exit_status, 0);
  EXPECT_EQ(help.err, "");
  // The texts start at column 22: the longest entry, "      --outline=SIZE", takes 20 characters
  // and two spaces follow. The first two lines of the long text end at 79 characters; one more
  // word would take them to 82 and 83.
  const std::string options =
      "      --fast          do it fast, which takes so many words to say that they go\n"
      "                      on to a second line and a third one, all in the column of\n"
      "                      the help texts\n"
      "  -o, --output=OUT    write to OUT\n"
      "      --outline=SIZE  an outline\n"
      "      --paper=NAME    the paper\n"
      "  -h, --help          show this help and exit\n"
      "      --version       show the version and exit\n";
  // rfind with position 0 can match only at the start, so this compares the beginning of the help
  // and lets more text follow.
  EXPECT_EQ(help.out.rfind("Usage: tool [--fast] [-o OUT] [FILE...]\n"
                           "       tool --help | --version\n\nAbout the tool.\n\n" +
                               options + "\nExit status: 0.\nManual page: man tool\n",
                           0),
            0u)
      << help.out;
}

}  // namespace
