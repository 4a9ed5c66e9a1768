// Screen output: the 80 x 25 text screen, the stream path (through DOS
// character output, or the printer while OutputRoute is 1) and the cell
// path (explicit attributes, always the screen); numbers; the title line;
// message boxes.
#pragma once

#include <cstddef>
#include <cstdint>

struct App;

using ScreenPos = uint16_t;  // row high, column low; on paper: line high, column low

constexpr ScreenPos screen_pos(uint8_t row, uint8_t col) {
  return static_cast<ScreenPos>(row << 8 | col);
}
constexpr uint8_t pos_row(ScreenPos p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t pos_col(ScreenPos p) { return static_cast<uint8_t>(p & 0xFF); }

constexpr uint8_t kAttrNormal = 0x07;
constexpr uint8_t kAttrHighlight = 0x70;

// OutputRoute: where the stream path goes.
constexpr uint8_t kRouteScreen = 0;
constexpr uint8_t kRoutePrinter = 1;

struct ScreenState {
  uint8_t output_route = kRouteScreen;  // OutputRoute
  uint16_t video_segment = 0;  // VideoSegment, set by detect_video
};

// --- text output ---
void detect_video(App& app);
void put_char(App& app, uint8_t c);
// put_char of each of n characters; on paper they go as one run.
void put_chars(App& app, const uint8_t* chars, size_t n);
void print_text(App& app, const char* text);
const char* print_string(App& app, const char* s);  // returns the address past the NUL
void set_position(App& app, ScreenPos pos);
void scroll_window(App& app, ScreenPos top_left, ScreenPos bottom_right, uint8_t n);
void clear_screen(App& app);
ScreenPos put_char_highlighted(App& app, uint8_t c, ScreenPos pos);
struct HighlightedEnd {
  ScreenPos pos;     // the position after the last character
  const char* next;  // the address past the NUL
};
HighlightedEnd print_highlighted(App& app, const char* s, ScreenPos pos);
void draw_box(App& app, ScreenPos top_left, ScreenPos bottom_right);

// --- number output ---
void print_number(App& app, int32_t value);

// --- title line and calendar date ---
struct TitleState {
  const char* product_title = nullptr;  // ProductTitle
  const char* home_caption = nullptr;   // HomeCaption, compared by identity
  uint16_t month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // MonthLengths
};
void draw_title_line(App& app, const char* caption, uint8_t row);
void format_date_text(App& app);

// --- message boxes ---
struct MessageState {
  const uint8_t* table = nullptr;   // MessageTable
  const uint8_t* places = nullptr;  // MessagePlaces
  uint8_t shown_group = 0;          // ShownGroup
  uint8_t shown_lines = 0;          // ShownLines
  // The group located by the last redraw.
  const uint8_t* group_first_line = nullptr;
  const uint8_t* group_first_place = nullptr;
  uint8_t group_line_count = 0;
};
void show_message(App& app, uint8_t group, uint8_t lines);
// Output that lands on the box, its frame included, makes it count as not
// shown, so that the next show_message draws it whole. Every output
// operation above tells it the cells it writes.
void message_box_written(App& app, ScreenPos top_left, ScreenPos bottom_right);
