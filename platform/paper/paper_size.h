// The paper the sheets are printed on: the system's paper size, as
// libpaper finds it (PAPERSIZE, then /etc/papersize or the file PAPERCONF
// names, then libpaper's default), and how much of a sheet PCL's default
// page uses: 10 characters per inch and 6 lines per inch inside margins of
// 1/6 inch left and right and 1/2 inch top and bottom. Letter holds 81
// columns and 60 lines, A4 79 columns and 64 lines.
#pragma once

#include <string>

namespace pc {

struct Paper {
  std::string name;  // as libpaper calls it: "a4", "letter", ...
  double width = 0;  // in points, 1/72 inch
  double height = 0;
};

inline constexpr double kCharacterWidth = 72.0 / 10;  // points, 10 per inch
inline constexpr double kLineHeight = 72.0 / 6;       // points, 6 per inch
inline constexpr double kSideMargin = 72.0 / 6;
inline constexpr double kTopMargin = 72.0 / 2;
// Bounds on a paper size that the setting may name: a sheet holds at least
// one line, and no more lines than the memory for one sheet allows.
inline constexpr int kMaxSheetLines = 1000;

// The system's paper. A name that libpaper does not know gives Letter, and
// `problem` says so (it names the setting); otherwise `problem` is empty.
Paper system_paper(std::string& problem);

// The lines and columns of a sheet of this paper, each at least 1.
int sheet_lines(const Paper& paper);
int sheet_columns(const Paper& paper);

}  // namespace pc
