// Sheets as plain text: each line as printed, trailing blanks dropped,
// underlined cells marked with ^ on a line of their own below it, code page
// 437 characters in UTF-8.
#pragma once

#include <string>

#include "platform/paper/pcl_sheets.h"

namespace pc {

enum class SheetBreak {
  PageLine,  // a "---- page n ----" line before each sheet, for reading
  FormFeed,  // a form feed after each sheet, for a program that pages
};

// Appends sheet number `number` (from 1) to out.
void append_sheet_text(std::string& out, const Sheet& sheet, long number, SheetBreak style);

}  // namespace pc
