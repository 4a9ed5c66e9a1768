/*
 * Finds a paper through libpaper or takes a print queue's measurements, then works out how many
 * lines and columns of fixed-pitch text fit on it. Each libpaper lookup runs between paperinit()
 * and paperdone() and copies what it finds into a Paper. queue_paper() refuses unusable sizes, and
 * sheet_place() turns a Paper into the text's position and counts.
 */
#include "platform/paper/paper_size.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/paper/paper_libraries.h"
#include "platform/paper/pcl_sheets.h"

namespace pc {

namespace {

// Paper files are a line or two; a longer one says nothing more.
constexpr size_t kPaperFileBytes = 4096;
// A queue's paper larger than this (200 inches) is no paper.
constexpr double kLargestPaper = 72.0 * 200;

// The paper the file libpaper reads names: its first word outside a
// comment.
std::string paper_in_file(const PaperSizes& lib) {
  const char* conf = std::getenv("PAPERCONF");
  const char* path = conf && *conf ? conf : lib.systempapersizefile();
  std::FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (!f) return {};
  char text[kPaperFileBytes + 1];
  const size_t n = std::fread(text, 1, kPaperFileBytes, f);
  std::fclose(f);
  text[n] = '\0';
  for (char* line = text; line && *line;) {
    char* next = std::strchr(line, '\n');
    if (next) *next++ = '\0';
    // The comment is cut before the word is sought: "# a4" names nothing, "a4 # office" gives a4.
    if (char* hash = std::strchr(line, '#')) *hash = '\0';
    const size_t start = std::strspn(line, " \t\r");
    const size_t length = std::strcspn(line + start, " \t\r");
    if (length > 0) return std::string(line + start, length);
    line = next;
  }
  return {};
}

// The system's paper name: PAPERSIZE set but empty counts as unset, which
// libpaper does not do.
std::string system_paper_name(const PaperSizes& lib) {
  const char* setting = std::getenv("PAPERSIZE");
  std::string name;
  if (setting && !*setting) {
    name = paper_in_file(lib);
  } else {
    char* chosen = lib.systempapername();  // malloc'd, or null
    if (chosen) name = chosen;
    std::free(chosen);
  }
  return name.empty() ? lib.defaultpapername() : name;
}

std::optional<Paper> known_paper(const PaperSizes& lib, const std::string& name) {
  const struct paper* p = lib.paperinfo(name.c_str());
  if (!p) return std::nullopt;
  Paper paper;
  // The margins stay 0 here; sheet_place() raises them to kLeastMargin.
  paper.name = lib.papername(p);
  paper.width = lib.paperpswidth(p);
  paper.height = lib.paperpsheight(p);
  return paper;
}

int fitting(double room, double step, int most) {
  // The small addition keeps a quotient rounded just under a whole number from losing a line or
  // column. 720 / 12 gives 60, and 559 / 7.2, about 77.6, gives 77. The answer is at least 1 even
  // when room is negative.
  const double n = std::floor(room / step + 1e-6);
  return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(most)));
}

}  // namespace

Result<Paper> system_paper() {
  const Result<const PaperSizes*> lib = paper_library();
  if (!lib) return lib.failure();
  (*lib)->paperinit();
  // A copy of the name, since the failure text still needs it after paperdone().
  const std::string name = system_paper_name(**lib);
  const std::optional<Paper> paper = known_paper(**lib, name);
  (*lib)->paperdone();
  if (!paper) return Failure{"the paper size \"" + name + "\" (PAPERSIZE or /etc/papersize) is not known", {}};
  return *paper;
}

DefaultPaper default_paper() {
  const Result<Paper> paper = system_paper();
  if (paper) return {*paper, {}};
  return {kLetter, paper.failure().text() + "; Letter is used"};
}

Result<std::optional<Paper>> named_paper(const std::string& name) {
  const Result<const PaperSizes*> lib = paper_library();
  if (!lib) return lib.failure();
  (*lib)->paperinit();
  std::optional<Paper> paper = known_paper(**lib, name);
  (*lib)->paperdone();
  return paper;
}

std::optional<Paper> queue_paper(const std::string& name, double width, double height, double left, double right,
                                 double top, double bottom) {
  const auto margin = [](double m) { return std::isfinite(m) && m >= 0; };
  // Written as a negated test so that a NaN size, which fails every comparison, is refused too.
  if (!(width > 0 && width <= kLargestPaper && height > 0 && height <= kLargestPaper) || !margin(left) ||
      !margin(right) || !margin(top) || !margin(bottom))
    return std::nullopt;
  Paper paper{name, width, height, left, right, top, bottom};
  // sheet_place() answers at least one line and column however small the paper, so its positions
  // are checked below, not its counts.
  const SheetPlace place = sheet_place(paper);
  // Room for one character at least, inside the margins.
  if (place.left + kCharacterWidth > width - std::max(right, kLeastMargin) ||
      place.first_baseline + kGlyphDescent > height - std::max(bottom, kLeastMargin))
    return std::nullopt;
  return paper;
}

SheetPlace sheet_place(const Paper& paper) {
  const double left = std::max(paper.left, kLeastMargin);
  const double right = std::max(paper.right, kLeastMargin);
  const double top = std::max(paper.top, kLeastMargin);
  const double bottom = std::max(paper.bottom, kLeastMargin);
  SheetPlace place;
  place.left = left;
  // A deep top margin pushes the text down: with 40 points the baseline stands at 51.2 instead of
  // 45.5.
  place.first_baseline = std::max(kFirstBaseline, top + kGlyphAscent);
  const int pcl_lines = fitting(paper.height - 2 * kTopMargin, kLineHeight, kMaxSheetLines);
  // The first line is counted apart from those below it. On Letter with a 36-point bottom margin,
  // 707.6 points remain below the first baseline: 58 more lines, 59 in all, where PCL's own page
  // would hold 60.
  const double below_first = paper.height - bottom - kGlyphDescent - place.first_baseline;
  const double more = below_first < 0 ? 0 : std::floor(below_first / kLineHeight + 1e-6);
  // Capped while still a double, so the conversion to int stays in range.
  place.lines = std::min(pcl_lines, 1 + static_cast<int>(std::min(more, static_cast<double>(kMaxSheetLines - 1))));
  place.columns = fitting(paper.width - left - right, kCharacterWidth, kMaxSheetColumn + 1);
  return place;
}

int sheet_lines(const Paper& paper) { return sheet_place(paper).lines; }

int sheet_columns(const Paper& paper) { return sheet_place(paper).columns; }

}  // namespace pc
