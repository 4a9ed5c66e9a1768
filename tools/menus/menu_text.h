// The menus of the basic files as text: `menus show` writes it from files
// 115 and 116, `menus build` makes the files from it again, byte for byte.
//
// One line each, "#" to the end of a line a comment:
//   lead HH                 byte 0 of file 115 (default 3C, "<")
//   header HH ...           the 20-byte header slot of file 116 (default zeros)
//   group N | group | group empty
//                           starts the next group; N, when given, must be its number
//   field "LABEL" label R,C value R,C width W link L flags HH skip S
//         data O base B pre P accept A display D exit N HH ...
//                           one field of the group; words left out are 0
//   after-end HH ...        bytes of file 115 behind its end mark
//   spare-record HH x 20    a record of file 116 beyond the fields
//   record-tail HH ...      a last, incomplete record of file 116
// HH is a byte in hexadecimal, the other numbers decimal (0-255; rows 0-24,
// columns 0-79). In a label, \" \\ and \xHH stand for the byte (never BEL,
// BS, LF, CR or ESC); exit gives the exit-key count (0-6), then the key
// codes stored. Groups 3 and 4, headscan's two menus, must be there.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/failure.h"

struct BasicFiles;

namespace menus {

struct BasicFileBytes {
  std::string texts;    // file 115
  std::string records;  // file 116
};

// The files laid out as the engine lays them out at load, or what it finds
// wrong (what: the file, why: its fault).
pc::Result<std::unique_ptr<BasicFiles>> laid_out(const BasicFileBytes& files);

// The description of the files, or what is wrong with them, as laid_out
// says it.
pc::Result<std::string> show_menus(const BasicFileBytes& files);

// Why a text is refused, and where.
struct TextRefusal {
  int line = 0;  // 0 when it is the whole text's
  std::string reason;
};
pc::Result<BasicFileBytes, TextRefusal> build_menus(std::string_view text);

}  // namespace menus
