// Printer output above the stream path: fixed texts, the underline
// controls of the three printer families, and the document a page is for.
// The bytes themselves and the move on paper are the stream path's printer
// end (applib/3_output/output.h).
#pragma once

#include <cstdint>

#include "applib/3_output/output.h"

constexpr uint8_t kFamilyPcl = 2;
constexpr uint8_t kFamilyEscP = 3;

struct PrinterState {
  uint8_t printer_family = 0;  // the control language of the underline
};

struct PrinterLevel : OutputLevel {
  using OutputLevel::OutputLevel;
  PrinterState printer;
};

void printer_print_text(PrinterLevel& app, const char* text);
// A new page is for the named document: the host's printer names the page
// by it when it must say that the page was cut or not sent.
void printer_name_page(PrinterLevel& app, const char* document);
// Both go to the printer whatever the route; only the PCL move to pos
// follows it.
void printer_underline_on(PrinterLevel& app, ScreenPos pos);
void printer_underline_off(PrinterLevel& app);
