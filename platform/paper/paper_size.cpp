#include "platform/paper/paper_size.h"

#include <paper.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/paper/pcl_sheets.h"

namespace pc {

namespace {

constexpr const char* kFallback = "letter";

}  // namespace

Paper system_paper(std::string& problem) {
  problem.clear();
  paperinit();
  char* chosen = systempapername();  // malloc'd, or null
  const std::string name = chosen && *chosen ? chosen : defaultpapername();
  std::free(chosen);
  const struct paper* p = paperinfo(name.c_str());
  if (!p) {
    problem = "the paper size \"" + name + "\" (PAPERSIZE or /etc/papersize) is not known; Letter is used";
    p = paperinfo(kFallback);
  }
  Paper paper;
  if (p) {
    paper.name = papername(p);
    paper.width = paperpswidth(p);
    paper.height = paperpsheight(p);
  } else {
    paper = Paper{kFallback, 612, 792};
  }
  paperdone();
  return paper;
}

int sheet_lines(const Paper& paper) {
  const double n = std::floor((paper.height - 2 * kTopMargin) / kLineHeight + 1e-6);
  return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxSheetLines)));
}

int sheet_columns(const Paper& paper) {
  const double n = std::floor((paper.width - 2 * kSideMargin) / kCharacterWidth + 1e-6);
  return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxSheetColumn + 1)));
}

}  // namespace pc
