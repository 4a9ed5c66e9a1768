// Printer output: bytes and texts to the printer, moves on paper, underline
// controls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "applib/screen/screen.h"

struct App;

constexpr uint8_t kFamilyPcl = 2;
constexpr uint8_t kFamilyEscP = 3;

struct PrinterState {
  uint8_t printer_line = 0;    // PrinterLine
  uint8_t printer_family = 0;  // PrinterFamily
};

void printer_put_char(App& app, uint8_t c);
// printer_put_char of each of n bytes, handed to the machine as one run.
void printer_put_bytes(App& app, const uint8_t* bytes, size_t n);
void printer_print_text(App& app, const char* text);
// A new page is for the named document: the host's printer names the page
// by it when it must say that the page was cut or not sent.
void printer_name_page(App& app, const char* document);
// What set_position does while OutputRoute is 1.
void printer_move(App& app, ScreenPos pos);
// The most bytes a move on paper sends: a line end for each line of a page,
// then the column sequence.
constexpr size_t kMostMoveBytes = 2 * 255 + 7;
// The bytes printer_move sends, made into out (PrinterLine moves on as for
// the move itself); their count.
size_t printer_move_bytes(App& app, ScreenPos pos, uint8_t* out);
void printer_underline_on(App& app, ScreenPos pos);
void printer_underline_off(App& app);
