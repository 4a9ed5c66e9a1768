// What the terminal shows while it is smaller than the PC's 80 x 25 screen:
// the size needed and the size there, how to get the room, and how to leave.
#pragma once

#include <string>
#include <vector>

namespace pc {

// Before the program has started, Esc, q and Ctrl-C leave; once it runs,
// its keys are its own and only Ctrl-C ends it.
enum class SizeNoticeFor { Start, RunningProgram };

// The notice as rows of at most cols characters (cols at least 1), wrapped
// at spaces but never inside a size or the tmux command, so that "80 x 25
// needed," and the size there stay whole; a word wider than the terminal
// is cut. The first rows
// carry the sizes: a terminal of a few rows still shows them. Only under
// tmux does it speak of tmux's status line.
std::vector<std::string> size_notice(int cols, int rows, SizeNoticeFor when, bool under_tmux);

}  // namespace pc
