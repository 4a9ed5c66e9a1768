// The tool's files: basic files 115 and 116 read from a directory, the
// text read from a file or standard input, the basic files written beside
// the old ones and then renamed into place, and the tool's output. A
// failure says what could not be done, with the file's name made safe for
// the terminal, and why.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"
#include "tools/menus/menu_text.h"

namespace menus {

// Names in any case, the exact one first; only regular files are read, and
// each at most one byte beyond its area, enough to tell one too long.
pc::Result<BasicFileBytes> read_basic_files(const std::string& dir);

// The whole text of `path`, or of standard input for nullptr or "-". A
// read error is a failure, and so is a text of over a megabyte (no text
// of menus comes near it; /dev/zero would never end).
pc::Result<std::string> read_text(const char* path);
// The name of the text in messages.
std::string text_name(const char* path);

// Both files into the current directory: each is written whole to a new
// file beside it and only then renamed over the old one (or over a link of
// that name, never through it). A failure before the renames leaves the
// old pair as it was.
pc::Done write_basic_files(const BasicFileBytes& files);

// All of `text` to standard output.
pc::Done write_output(std::string_view text);

}  // namespace menus
