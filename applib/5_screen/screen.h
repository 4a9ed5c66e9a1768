// Screen output on the stream path: the cell path (explicit attributes,
// always the screen), boxes and the start-up search for the text buffer;
// numbers; the title line; message boxes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "applib/4_printer/printer.h"

constexpr uint8_t kAttrNormal = 0x07;
constexpr uint8_t kAttrHighlight = 0x70;

struct ScreenState {
  uint16_t video_segment = 0;  // the text buffer's segment, set by detect_video
};

// --- title line and calendar date ---
struct TitleState {
  const char* product_title = nullptr;
  const char* home_caption = nullptr;  // compared by identity
  uint16_t month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
};

// --- message boxes ---
// The box in the lower right corner; its frame stands one column left of
// its top left corner.
constexpr ScreenPos kMessageBoxTopLeft = screen_pos(19, 38);
constexpr ScreenPos kMessageBoxBottomRight = kScreenBottomRight;

struct MessageState {
  // The program's messages: groups of lines, and the row, column and two
  // zero bytes of each line.
  const uint8_t* table = nullptr;
  const uint8_t* places = nullptr;
  uint8_t shown_group = 0;  // 0: nothing is known to be shown
  uint8_t shown_lines = 0;  // bit k - 1 for line k of the group, as last shown
  // The group located by the last redraw.
  const uint8_t* group_first_line = nullptr;
  const uint8_t* group_first_place = nullptr;
  uint8_t group_line_count = 0;
};

struct ScreenLevel : PrinterLevel {
  using PrinterLevel::PrinterLevel;
  ScreenState screen;
  TitleState title;
  MessageState messages;
};

// --- text output ---
void detect_video(ScreenLevel& app);
void scroll_window(ScreenLevel& app, ScreenPos top_left, ScreenPos bottom_right, uint8_t n);
void clear_screen(ScreenLevel& app);
ScreenPos put_char_highlighted(ScreenLevel& app, uint8_t c, ScreenPos pos);
struct HighlightedEnd {
  ScreenPos pos;     // the position after the last character
  const char* next;  // the address past the NUL
};
HighlightedEnd print_highlighted(ScreenLevel& app, const char* s, ScreenPos pos);
void draw_box(ScreenLevel& app, ScreenPos top_left, ScreenPos bottom_right);

// --- number output ---
void print_number(OutputLevel& app, int32_t value);

// --- title line and calendar date ---
void draw_title_line(ScreenLevel& app, const char* caption, uint8_t row);
void format_date_text(ScreenLevel& app);

// --- message boxes ---
// Output that lands on a shown line's text makes that line count as not
// shown (note_cells_written), so that the next show_message for the group
// writes it again; the group, and so the frame, stays.
void show_message(ScreenLevel& app, uint8_t group, uint8_t lines);
