// The message box in the lower right corner: lines of one group of the
// program's message table, each at its place from the table of places. The box
// remembers what it shows, so that a second call for the same group only
// touches the lines that change.
#include "applib/5_screen/screen.h"

#include <cstring>

namespace {

constexpr uint8_t kGroupStart = '<';
constexpr uint8_t kTableEnd = 0x1A;
constexpr int kPlaceBytes = 4;
constexpr uint8_t kLastTextColumn = 78;
constexpr uint8_t kLastColumn = 79;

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

// Watches the texts of the lines now shown, from here on.
void watch_shown_lines(ScreenLevel& app, uint8_t lines, int count) {
  MessageWatch& w = app.output.message_watch;
  const MessageState& ms = app.messages;
  w.watched = 0;
  w.written = 0;
  const uint8_t* text = ms.group_first_line;
  const uint8_t* place = ms.group_first_place;
  for (int k = 0; k < count; ++k) {
    const size_t length = std::strlen(reinterpret_cast<const char*>(text));
    if (((lines >> k) & 1) && length > 0) {
      const size_t last = place[1] + length - 1;
      w.lines[k] = {place[0], place[1], static_cast<uint8_t>(last < kLastColumn ? last : kLastColumn)};
      w.watched |= static_cast<uint8_t>(1u << k);
    }
    text += length + 1;
    place += kPlaceBytes;
  }
}

}  // namespace

void show_message(ScreenLevel& app, uint8_t group, uint8_t lines) {
  MessageState& ms = app.messages;
  // A message belongs on the screen even while a page is being printed.
  const OutputRoute route = app.output.route;
  app.output.route = OutputRoute::Screen;
  // A line that output has landed on since (a cleared screen, a name listed
  // over it) is no longer shown: it is written again if asked for. The
  // group stays, and with it the frame.
  ms.shown_lines &= static_cast<uint8_t>(~app.output.message_watch.written);

  if (group != ms.shown_group) {
    ms.shown_lines = 0;
    scroll_window(app, kMessageBoxTopLeft, kMessageBoxBottomRight, 6);
    draw_box(app, kMessageBoxTopLeft, kMessageBoxBottomRight);
    locate_group(ms, group);
  }

  const uint8_t* text = ms.group_first_line;
  const uint8_t* place = ms.group_first_place;
  const int count = ms.group_line_count < kMessageLines ? ms.group_line_count : kMessageLines;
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
  // The box's own output above lands on its lines too: the watch starts now.
  watch_shown_lines(app, lines, count);
  app.output.route = route;
}
