// Code page 437, the PC's character set, as Unicode; its code points go
// out as UTF-8 (utf8.h, which comes with it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace pc {

// The glyph the PC shows for each byte of the text buffer, control codes
// included (01h is a smiling face, not Ctrl-A). 00h and FFh show blank.
extern const char32_t kCp437ToUnicode[256];

// The byte 80h-FFh that shows code point u, or -1 when none does. Typed
// characters beyond ASCII come in this way.
int cp437_from_unicode(char32_t u);

// Host text (a file's name) as well-formed UTF-8, for what must be UTF-8 (a
// print job's name, a PDF's title): its UTF-8 characters as they are, any
// other byte as the PC shows it, a control as '?'; at most `most_bytes`
// bytes, cut between two characters.
std::string as_utf8(std::string_view text, size_t most_bytes);

}  // namespace pc
