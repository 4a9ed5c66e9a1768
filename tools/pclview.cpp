// pclview: the pages of a captured printer stream, as a PCL printer would
// put them out, shown as plain text or written as a PDF.
//   pclview [--text | --pdf] [--paper NAME] [-o OUT] [FILE]
//   pclview --help | --version
// For example: LPT1=/tmp/pages.pcl headscan; pclview /tmp/pages.pcl
// The stream is read and drawn a sheet at a time: memory does not grow
// with its length, but for the few dozen bytes cairo keeps for each page of
// a PDF until it ends. Exit status: 0 done, 1 the input cannot be read, the
// output made or written, or the output is the input; 2 a wrong argument.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.h"
#include "platform/cp437.h"
#include "platform/failure.h"
#include "platform/paper/paper_size.h"
#include "platform/paper/pcl_sheets.h"
#include "platform/paper/pdf_sheets.h"
#include "platform/paper/sheet_text.h"
#include "platform/visible_text.h"

namespace {

constexpr size_t kChunk = 64 * 1024;

// What --help says after the options: the paper, where pages go, the exit
// status.
std::string after_options() {
  std::string problem;
  const pc::Paper paper = pc::system_paper(problem);
  return "The paper is the system's (PAPERSIZE, /etc/papersize), here " + pc::visible_text(paper.name) + ":\n" +
         std::to_string(pc::sheet_lines(paper)) + " lines of " + std::to_string(pc::sheet_columns(paper)) +
         " columns, inside margins of at least a quarter inch.\n"
         "A page that runs past its last line goes on to the next sheet, as the\n"
         "printer ejects it by itself; in the PDF, a line longer than the sheet is\n"
         "wide goes on in the next line.\n"
         "\n"
         "Where the heading printer's pages go, by the printer you have:\n"
         "  a PCL printer  LPT1=/dev/usb/lp0 headscan\n"
         "  a print queue  LPT1=cups:QUEUE headscan    (cups: alone: your default\n"
         "                 queue; a job per page, PCL if the queue takes it, or PDF)\n"
         "  a PDF          LPT1=~/pages.pcl headscan\n"
         "                 pclview --pdf -o pages.pdf ~/pages.pcl\n"
         "  no printer     LPT1=~/pages.pcl headscan; pclview ~/pages.pcl | less\n"
         "\n"
         "Exit status: 0 when the pages were written, 1 when FILE cannot be read, the\n"
         "output cannot be made or written (a PDF is then removed if pclview made its\n"
         "file), or the output is the input; 2 on a wrong argument.\n";
}

int failed(const std::string& what) {
  std::fprintf(stderr, "pclview: %s\n", what.c_str());
  return 1;
}

// Whether the output (the file named, or standard output) is the input
// file itself, which would be emptied before it is read, or read without
// end while it grows.
bool output_is_input(std::FILE* in, const char* output) {
  struct stat i {}, o {};
  if (fstat(fileno(in), &i) != 0 || !S_ISREG(i.st_mode)) return false;
  const int r = output ? stat(output, &o) : fstat(STDOUT_FILENO, &o);
  return r == 0 && o.st_dev == i.st_dev && o.st_ino == i.st_ino;
}

// The output file, and whether pclview made it: only a file it made is
// removed when it cannot be finished, never one that was there (a device,
// a FIFO, a link, a file of the user's).
struct Output {
  std::FILE* file = nullptr;
  bool made = false;
  dev_t dev = 0;
  ino_t ino = 0;
};

Output open_output(const char* path) {
  Output out;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  out.made = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return out;
  struct stat st {};
  if (fstat(fd, &st) == 0) {
    out.dev = st.st_dev;
    out.ino = st.st_ino;
  }
  out.file = fdopen(fd, "wb");
  if (!out.file) {
    const int e = errno;
    ::close(fd);
    errno = e;
  }
  return out;
}

// Removes the file pclview made, while the name still leads to it.
bool remove_made(const char* path, const Output& out) {
  struct stat st {};
  if (!out.made || lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return st.st_dev == out.dev && st.st_ino == out.ino && ::unlink(path) == 0;
}

struct Options {
  bool form_feeds = false;
  bool pdf = false;
  std::optional<pc::Paper> paper;
  const char* output = nullptr;
  const char* file = nullptr;
};

int convert(const Options& o) {
  std::string problem;
  const pc::Paper paper = o.paper ? *o.paper : pc::system_paper(problem);
  if (!problem.empty()) std::fprintf(stderr, "pclview: %s\n", pc::visible_text(problem).c_str());

  const bool from_stdin = !o.file || std::strcmp(o.file, "-") == 0;
  // A file name may hold any byte: it is shown with its control bytes escaped.
  const std::string in_label = from_stdin ? "standard input" : pc::visible_text(o.file);
  std::FILE* in = from_stdin ? stdin : std::fopen(o.file, "rb");
  if (!in) return failed("cannot open " + in_label + ": " + pc::errno_text(errno));
  if (output_is_input(in, o.output)) {
    if (!from_stdin) std::fclose(in);
    return failed(in_label + ": input file is output file");
  }
  const std::string out_label = o.output ? pc::visible_text(o.output) : "the output";
  const Output output = o.output ? open_output(o.output) : Output{stdout};
  std::FILE* const out = output.file;
  if (!out) {
    const int e = errno;
    if (!from_stdin) std::fclose(in);
    return failed("cannot open " + out_label + ": " + pc::errno_text(e));
  }

  int write_errno = 0;
  const auto write = [&](const void* data, size_t n) {
    if (write_errno == 0 && std::fwrite(data, 1, n, out) != n) write_errno = errno ? errno : EIO;
    return write_errno == 0;
  };
  std::unique_ptr<pc::PdfSheets> pdf;
  if (o.pdf) {
    pdf = std::make_unique<pc::PdfSheets>(paper, write);
    if (!pdf->font_problem().empty()) std::fprintf(stderr, "pclview: %s\n", pdf->font_problem().c_str());
    // The PDF is titled with the stream's file name, for a reader's window.
    if (!from_stdin) {
      const char* slash = std::strrchr(o.file, '/');
      pdf->set_title(pc::as_utf8(slash ? slash + 1 : o.file, 1000));
    }
  }
  std::string text;
  long number = 0;
  const pc::SheetBreak style = o.form_feeds ? pc::SheetBreak::FormFeed : pc::SheetBreak::PageLine;
  pc::PclSheets sheets(pc::sheet_lines(paper), [&](const pc::Sheet& sheet) {
    if (pdf) {
      pdf->add(sheet);
      return;
    }
    pc::append_sheet_text(text, sheet, ++number, style);
    if (text.size() >= kChunk) {
      write(text.data(), text.size());
      text.clear();
    }
  });

  std::vector<uint8_t> chunk(kChunk);
  size_t n;
  while (write_errno == 0 && (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) sheets.feed(chunk.data(), n);
  const int read_errno = std::ferror(in) ? errno : 0;
  if (!from_stdin) std::fclose(in);
  sheets.end();
  write(text.data(), text.size());
  std::string why;
  const bool made = !pdf || pdf->finish(why);
  if (pdf) {
    pdf.reset();
    pc::release_drawing_caches();
  }
  if (std::fflush(out) != 0 && write_errno == 0) write_errno = errno;
  if (o.output && std::fclose(out) != 0 && write_errno == 0) write_errno = errno;

  std::string error;
  if (read_errno != 0) {
    error = "cannot read " + in_label + ": " + pc::errno_text(read_errno);
  } else if (write_errno != 0) {
    error = "cannot write " + out_label + ": " + pc::errno_text(write_errno);
  } else if (!made) {
    error = "cannot make the PDF: " + why;
  }
  if (error.empty()) return 0;
  // A PDF cut short is no PDF.
  if (o.output && o.pdf && !remove_made(o.output, output)) {
    struct stat st {};
    if (lstat(o.output, &st) == 0 && S_ISREG(st.st_mode)) error += "; " + out_label + " holds an unfinished PDF";
  }
  return failed(error);
}

int run(int argc, char** argv) {
  Options o;
  const auto set = [](bool& flag) {
    return [&flag](std::string_view) {
      flag = true;
      return pc::Done{};
    };
  };
  // A value is the end of its argument: .data() ends with the argument's NUL.
  const pc::Option options[] = {
      {"text", 0, {},
       "end each page with a form feed instead of beginning it with a page line (for lp, enscript, a pager "
       "that pages)",
       set(o.form_feeds)},
      {"pdf", 0, {}, "write a PDF: the text in DejaVu Sans Mono, underlines drawn, 10 characters and 6 lines per inch",
       set(o.pdf)},
      {"paper", 0, "NAME", "the sheets' paper: a4, letter, legal, a5, ... (libpaper's names) instead of the system's",
       [&o](std::string_view name) -> pc::Done {
         o.paper = pc::named_paper(std::string(name));
         if (!o.paper) return pc::Failure{"unknown paper size '" + pc::visible_text(name) + "'"};
         return {};
       }},
      {"output", 'o', "OUT", "write to OUT instead of standard output",
       [&o](std::string_view out) {
         o.output = out.data();
         return pc::Done{};
       }},
  };
  const pc::ProgramLine line{"pclview", "[--text | --pdf] [--paper NAME] [-o OUT] [FILE]",
                             "Shows the pages of a printer stream captured from LPT1 (FILE, or standard\n"
                             "input when FILE is absent or -) as a PCL printer puts them out: as plain\n"
                             "text, where a \"---- page n ----\" line begins each page and underlined\n"
                             "text is marked with ^ on the line below, or as a PDF.\n",
                             after_options()};
  const pc::Arguments args = pc::read_command_line(line, options, argc, argv);
  if (args.exit_status) return *args.exit_status;
  if (o.form_feeds && o.pdf) return pc::wrong_argument(line, "--text and --pdf do not go together");
  if (args.operands.size() > 1) return pc::wrong_argument(line, "one file at most");
  if (!args.operands.empty()) o.file = args.operands.front().data();
  if (o.pdf && !o.output && isatty(STDOUT_FILENO))
    return pc::wrong_argument(line,
                              "a PDF is not written to a terminal: name a file with -o OUT, or redirect the output");
  return convert(o);
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit is then a write that fails, reported like a full disk.
  signal(SIGXFSZ, SIG_IGN);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    return failed("out of memory");
  }
}
