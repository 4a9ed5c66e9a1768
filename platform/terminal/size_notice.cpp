/*
 * Builds the notice from three groups of words: the sizes, how to get room, and how to leave. Each
 * group is wrapped by itself into the same list of rows, so a group begins on a new row. A phrase
 * that must not be broken is put in as a single word with its spaces inside.
 */
#include "platform/terminal/size_notice.h"

#include <algorithm>
#include <sstream>

#include "platform/pc.h"

namespace pc {
namespace {

using Words = std::vector<std::string>;

Words words_of(const std::string& text) {
  Words w;
  std::istringstream in(text);
  for (std::string word; in >> word;) w.push_back(word);
  return w;
}

std::string size_text(int cols, int rows) { return std::to_string(cols) + " x " + std::to_string(rows); }

// Greedy: as many words on a row as fit, one space between them.
void wrap(const Words& words, size_t width, std::vector<std::string>& rows) {
  std::string row;
  for (std::string word : words) {
    if (!row.empty() && row.size() + 1 + word.size() <= width) {
      row += ' ' + word;
      continue;
    }
    if (!row.empty()) rows.push_back(row);
    // At width 6, "80 x 25 needed," gives the rows "80 x 2" and "5 need", and "ed," stays as the
    // row the next word may join. The rest is never empty.
    while (word.size() > width) {
      rows.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    row = word;
  }
  if (!row.empty()) rows.push_back(row);
}

}  // namespace

std::vector<std::string> size_notice(int cols, int rows, SizeNoticeFor when, bool under_tmux) {
  // At least 1, since a width of 0 would cut nothing off a word and wrap would never finish.
  const size_t width = static_cast<size_t>(std::max(cols, 1));
  Words sizes = words_of("Terminal too small:");
  sizes.push_back(size_text(kCols, kRows) + " needed,");
  sizes.push_back(size_text(cols, rows) + " here.");
  Words room = words_of("Please enlarge the window.");
  if (under_tmux) {
    // The command stays whole too, to be typed as it stands.
    room = words_of("Please enlarge it. Under tmux, whose status line takes a row,");
    room.push_back("`tmux set -g status off`");
    for (const std::string& w : words_of("gives it back, or use a larger window.")) room.push_back(w);
  }
  const Words leave = words_of(when == SizeNoticeFor::Start ? "Esc, q or Ctrl-C leaves."
                                                            : "Ctrl-C ends the program.");
  std::vector<std::string> out;
  wrap(sizes, width, out);
  wrap(room, width, out);
  wrap(leave, width, out);
  return out;
}

}  // namespace pc
