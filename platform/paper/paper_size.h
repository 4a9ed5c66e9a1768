// The paper the sheets are printed on and where on it they are printed.
//
// The paper is the system's (libpaper: PAPERSIZE, set and not empty, then
// the file PAPERCONF names or /etc/papersize, then libpaper's default), one
// named (pclview --paper), or a print queue's own, with the margins its
// printer cannot mark. libpaper is loaded when a paper is first looked up
// by its name (paper_libraries.h). Nothing is put in a margin, and every margin is at
// least a quarter inch, which most printers cannot mark.
//
// On it, a sheet is PCL's default page: 10 characters per inch and 6 lines
// per inch, the first line 1/2 inch from the top and the text 1 inch
// shorter than the paper (60 lines on Letter, 64 on A4), the columns from
// the left margin; fewer lines or columns where the margins leave less room.
// Letter holds 80 columns, A4 77.
#pragma once

#include <optional>
#include <string>

#include "platform/failure.h"

namespace pc {

struct Paper {
  std::string name;  // as libpaper calls it ("a4", "letter"), or the queue
  double width = 0;  // in points, 1/72 inch
  double height = 0;
  // What the printer cannot mark on each side, in points.
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

inline constexpr double kCharacterWidth = 72.0 / 10;  // points, 10 per inch
inline constexpr double kLineHeight = 72.0 / 6;       // points, 6 per inch
inline constexpr double kTopMargin = 72.0 / 2;        // PCL's, above the first line
inline constexpr double kLeastMargin = 72.0 / 4;
// How far a character reaches above and below its baseline, at most: the
// PDF's font is sized to stay inside (DejaVu Sans Mono at 10 per inch
// reaches 11.1 and 2.8 points).
inline constexpr double kGlyphAscent = 11.2;
inline constexpr double kGlyphDescent = 2.9;
// Where the first line's baseline stands on PCL's page.
inline constexpr double kFirstBaseline = kTopMargin + 9.5;
// Bounds on a paper size that the setting may name: a sheet holds at least
// one line, and no more lines than the memory for one sheet allows.
inline constexpr int kMaxSheetLines = 1000;

// Where no paper can be known.
inline const Paper kLetter{"letter", 612, 792};

// The system's paper; a failure when its name is not one libpaper knows
// (it names the setting) or libpaper cannot be loaded.
Result<Paper> system_paper();
// The paper to print on when none is named: the system's, or Letter and a
// note of why (empty when it is the system's).
struct DefaultPaper {
  Paper paper;
  std::string note;
};
DefaultPaper default_paper();
// The paper libpaper knows by this name ("a4", "Letter", "legal", ...),
// or nothing; a failure when libpaper cannot be loaded.
Result<std::optional<Paper>> named_paper(const std::string& name);
// A print queue's paper: its size and margins in points as its server says;
// nothing when they do not make a sheet of at least one line.
std::optional<Paper> queue_paper(const std::string& name, double width, double height, double left, double right,
                                 double top, double bottom);

// Where a sheet's text stands on its paper.
struct SheetPlace {
  int lines = 1;
  int columns = 1;
  double left = 0;            // column 0's left edge
  double first_baseline = 0;  // line 0's
};
SheetPlace sheet_place(const Paper& paper);
// The lines and columns of a sheet of this paper, each at least 1.
int sheet_lines(const Paper& paper);
int sheet_columns(const Paper& paper);

}  // namespace pc
