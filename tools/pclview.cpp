// pclview: the pages of a captured printer stream, as a PCL printer would
// put them out, shown as plain text or written as a PDF, or sent to a
// print queue as LPT1=cups:QUEUE sends them.
//   pclview [--text | --pdf] [--paper NAME] [-o OUT] [FILE]
//   pclview --print[=QUEUE] [FILE]
//   pclview --help | --version
// For example: LPT1=/tmp/pages.pcl headscan; pclview /tmp/pages.pcl
// The stream is read and drawn a sheet at a time: memory does not grow
// with its length, but for the few dozen bytes cairo keeps for each page of
// a PDF until it ends. Exit status: 0 done, 1 the input cannot be read, the
// output made or written, the output is the input, or a page was not
// printed; 2 a wrong argument.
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
#include "platform/printer/choose.h"
#include "platform/printer/queue_destination.h"
#include "platform/visible_text.h"

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr uint8_t kFormFeed = 0x0C;

// What --help says after the options: the paper, where pages go, the exit
// status.
std::string after_options() {
  const pc::Paper paper = pc::default_paper().paper;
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
         "Pages a print queue did not take are in ~/LPT1.PCL; to print them later:\n"
         "  pclview --print ~/LPT1.PCL    (or --print=QUEUE)\n"
         "\n"
         "Exit status: 0 when the pages were written or printed, 1 when FILE cannot\n"
         "be read, the output cannot be made or written (a PDF is then removed if\n"
         "pclview made its file), the output is the input, or a print queue did not\n"
         "take a page (they are named); 2 on a wrong argument.\n";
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
  std::optional<std::string> print;  // --print: the queue, or empty for the default one
};

void say(const std::string& what) { std::fprintf(stderr, "pclview: %s\n", pc::visible_text(what).c_str()); }

int convert(const Options& o) {
  pc::DefaultPaper system;
  if (!o.paper) system = pc::default_paper();
  const pc::Paper paper = o.paper ? *o.paper : system.paper;
  if (!system.note.empty()) say(system.note);
  const pc::Result<const pc::Drawing*> drawing =
      o.pdf ? pc::drawing_library() : pc::Result<const pc::Drawing*>(nullptr);
  if (!drawing) return failed(drawing.failure().text());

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
    pdf = std::make_unique<pc::PdfSheets>(**drawing, paper, write);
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
  const pc::Done made = pdf ? pdf->finish() : pc::Done{};
  if (pdf) {
    pdf.reset();
    pc::release_drawing_caches(**drawing);
  }
  if (std::fflush(out) != 0 && write_errno == 0) write_errno = errno;
  if (o.output && std::fclose(out) != 0 && write_errno == 0) write_errno = errno;

  std::string error;
  if (read_errno != 0) {
    error = "cannot read " + in_label + ": " + pc::errno_text(read_errno);
  } else if (write_errno != 0) {
    error = "cannot write " + out_label + ": " + pc::errno_text(write_errno);
  } else if (!made) {
    error = "cannot make the PDF: " + made.failure().text();
  }
  if (error.empty()) return 0;
  // A PDF cut short is no PDF.
  if (o.output && o.pdf && !remove_made(o.output, output)) {
    struct stat st {};
    if (lstat(o.output, &st) == 0 && S_ISREG(st.st_mode)) error += "; " + out_label + " holds an unfinished PDF";
  }
  return failed(error);
}

// The pages "from page to last" as the user reads them.
std::string pages_from(size_t first, size_t last) {
  return first == last ? "page " + std::to_string(first) : "pages " + std::to_string(first) + " to " + std::to_string(last);
}

// --print: the stream's pages to a print queue as LPT1=cups:QUEUE sends
// them, a job a page (a page ends at its form feed; what follows the last
// one is a page too), each named for the file and its page. A queue that
// does not take a page takes none after it: those pages are named.
int print_stream(const Options& o) {
  const bool from_stdin = !o.file || std::strcmp(o.file, "-") == 0;
  const std::string in_label = from_stdin ? "standard input" : pc::visible_text(o.file);
  // Read as it comes: a page that has come is printed while the rest is
  // still being written.
  const int in = from_stdin ? STDIN_FILENO : ::open(o.file, O_RDONLY | O_CLOEXEC);
  if (in < 0) return failed("cannot open " + in_label + ": " + pc::errno_text(errno));
  const char* slash = from_stdin ? nullptr : std::strrchr(o.file, '/');
  const std::string document = from_stdin ? "" : slash ? slash + 1 : o.file;
  const pc::KeepWaiting no_wait;

  const pc::Result<std::string> name = o.print->empty() ? pc::default_queue_name(no_wait) : pc::print_queue_name(*o.print);
  std::optional<pc::QueueDestination> queue;
  pc::Done printing = name ? pc::Done{} : pc::Done(name.failure());
  if (name) {
    queue.emplace(*name);
    printing = queue->open(no_wait);
  }
  // The page the next byte belongs to, whether it holds any, and the first
  // page the queue did not take.
  size_t page = 1;
  bool in_page = false;
  size_t refused = 0;
  if (!printing) refused = 1;
  const auto job = [&] { return pc::job_name("pclview", document, page, page); };
  std::vector<uint8_t> chunk(kChunk);
  ssize_t got;
  while ((got = ::read(in, chunk.data(), chunk.size())) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    const size_t n = static_cast<size_t>(got);
    for (size_t at = 0; at < n;) {
      const void* ff = std::memchr(chunk.data() + at, kFormFeed, n - at);
      const size_t end = ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - chunk.data()) + 1 : n;
      if (printing) {
        printing = queue->take(chunk.data() + at, end - at, job(), no_wait).done;
        if (!printing) refused = page;
      }
      in_page = !ff;
      if (ff) ++page;
      at = end;
    }
  }
  const int read_errno = got < 0 ? errno : 0;
  if (!from_stdin) ::close(in);
  if (read_errno != 0) return failed("cannot read " + in_label + ": " + pc::errno_text(read_errno));
  const size_t last = in_page ? page : page - 1;
  if (printing && in_page) {
    printing = queue->end(job(), no_wait);
    if (!printing) refused = page;
  }
  if (queue)
    for (const std::string& said : queue->report()) say(said);
  if (printing) {
    if (last == 0) say(in_label + " holds no pages");
    return 0;
  }
  say(printing.failure().text());
  if (last < refused) return 1;
  return failed(pages_from(refused, last) + " of " + in_label + (refused == last ? " was" : " were") + " not printed");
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
         const pc::Result<std::optional<pc::Paper>> paper = pc::named_paper(std::string(name));
         if (!paper) return paper.failure();
         if (!*paper) return pc::Failure{"unknown paper size '" + pc::visible_text(name) + "'"};
         o.paper = *paper;
         return {};
       }},
      {"output", 'o', "OUT", "write to OUT instead of standard output",
       [&o](std::string_view out) {
         o.output = out.data();
         return pc::Done{};
       }},
      {"print", 0, "QUEUE",
       "send the pages to the print queue QUEUE (your default queue when none is named) as LPT1=cups:QUEUE does: "
       "a job per page, PCL where the queue takes it, otherwise a PDF",
       [&o](std::string_view queue) {
         o.print = std::string(queue);
         return pc::Done{};
       },
       true},
  };
  const pc::ProgramLine line{"pclview", "[--text | --pdf] [--paper NAME] [-o OUT] [FILE]\n--print[=QUEUE] [FILE]",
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
  if (o.print && (o.form_feeds || o.pdf || o.paper || o.output))
    return pc::wrong_argument(line, "--print does not go with --text, --pdf, --paper or -o");
  if (o.print) return print_stream(o);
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
