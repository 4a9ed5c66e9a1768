// The message box in the lower right corner: lines of one group of the
// program's message table, each at its place from the table of places. The box
// remembers what it shows, so that a second call for the same group only
// touches the lines that change.
#include "applib/screen/screen.h"

namespace {

constexpr uint8_t kGroupStart = '<';
constexpr uint8_t kTableEnd = 0x1A;
constexpr int kPlaceBytes = 4;
constexpr int kAddressableLines = 8;
constexpr uint8_t kLastTextColumn = 78;

bool ends_group(uint8_t b) { return b == kGroupStart || b == kTableEnd; }

const uint8_t* skip_line(const uint8_t* p) {
  while (*p != '\0') ++p;
  return p + 1;
}

// Finds the group's first line and its place, and counts its lines. A group
// beyond the table is found empty.
void locate_group(MessageState& ms, uint8_t group) {
  ms.group_first_line = nullptr;
  ms.group_first_place = nullptr;
  ms.group_line_count = 0;
  const uint8_t* text = ms.table;
  const uint8_t* place = ms.places;
  if (text == nullptr || place == nullptr || group == 0) return;
  while (*text != kGroupStart) {
    if (*text == kTableEnd) return;
    ++text;
  }
  ++text;
  for (int g = 1; g < group; ++g) {
    while (!ends_group(*text)) {
      text = skip_line(text);
      place += kPlaceBytes;
    }
    if (*text == kTableEnd) return;
    ++text;
  }
  ms.group_first_line = text;
  ms.group_first_place = place;
  int count = 0;
  while (!ends_group(*text)) {
    text = skip_line(text);
    ++count;
  }
  ms.group_line_count = static_cast<uint8_t>(count > 255 ? 255 : count);
}

void blank_line(ScreenLevel& app, const uint8_t* place) {
  scroll_window(app, screen_pos(place[0], place[1]), screen_pos(place[0], kLastTextColumn), 1);
}

}  // namespace

void show_message(ScreenLevel& app, uint8_t group, uint8_t lines) {
  MessageState& ms = app.messages;
  // A message belongs on the screen even while a page is being printed.
  const OutputRoute route = app.output.route;
  app.output.route = OutputRoute::Screen;
  if (app.output.message_box_written) ms.shown_group = 0;

  // The box's own output counts as written over it too: what it shows is
  // set when it is done.
  if (group != ms.shown_group) {
    ms.shown_lines = 0;
    scroll_window(app, kMessageBoxTopLeft, kMessageBoxBottomRight, 6);
    draw_box(app, kMessageBoxTopLeft, kMessageBoxBottomRight);
    locate_group(ms, group);
  }

  const uint8_t* text = ms.group_first_line;
  const uint8_t* place = ms.group_first_place;
  const int count = ms.group_line_count < kAddressableLines ? ms.group_line_count : kAddressableLines;
  for (int k = 1; k <= count; ++k) {
    const uint8_t bit = static_cast<uint8_t>(1u << (k - 1));
    const bool selected = lines & bit;
    const bool shown = ms.shown_lines & bit;
    if (selected && !shown) {
      blank_line(app, place);
      set_position(app, screen_pos(place[0], place[1]));
      for (const uint8_t* c = text; *c != '\0'; ++c) put_char(app, *c);
    } else if (!selected && shown) {
      // Line k and line k + 4 share a row: a line that has just been
      // written over this one is not to be blanked again.
      const bool partner_written = k > 4 && (lines & (bit >> 4));
      if (!partner_written) blank_line(app, place);
    }
    text = skip_line(text);
    place += kPlaceBytes;
  }
  ms.shown_group = group;
  ms.shown_lines = lines;
  app.output.message_box_written = false;
  app.output.route = route;
}
