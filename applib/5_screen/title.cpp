// The title line: a highlighted bar with the screen's caption on the left
// and the product on the right; with the home caption also today's date,
// whose day name comes from a small calendar of our own.
#include "applib/5_screen/screen.h"

#include "platform/pc.h"

namespace {

constexpr char kMonthNames[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
constexpr char kDayNames[] = "SUNMONTUEWEDTHUFRISAT";

constexpr uint16_t kCalendarBase = 1987;  // 1 January 1987 was a Thursday
constexpr int kThursday = 4;
constexpr uint8_t kProductColumn = 66;
constexpr uint8_t kDateColumn = 35;

int days_in_year(int year) { return year % 4 == 0 ? 366 : 365; }

// Day of the week of 1 January, 0 = Sunday. DOS reports years from 1980,
// so earlier years are counted back from 1987 the same way.
int new_year_weekday(int year) {
  int weekday = kThursday;
  for (int y = kCalendarBase; y < year; ++y) weekday = (weekday + days_in_year(y)) % 7;
  for (int y = kCalendarBase - 1; y >= year; --y) weekday = (weekday + 7 * 53 - days_in_year(y)) % 7;
  return weekday;
}

}  // namespace

void format_date_text(ScreenLevel& app) {
  const pc::DosDate date = app.pc.dos_get_date();
  uint16_t* lengths = app.title.month_lengths;
  lengths[1] = date.year % 4 == 0 ? 29 : 28;
  int day_of_year = date.day;
  for (int m = 1; m < date.month && m <= 12; ++m) day_of_year += lengths[m - 1];
  const int weekday = (new_year_weekday(date.year) + day_of_year - 1) % 7;

  uint8_t* out = app.keyboard.line_buffer.text;
  for (int i = 0; i < 3; ++i) *out++ = static_cast<uint8_t>(kDayNames[weekday * 3 + i]);
  *out++ = ' ';
  const int month = date.month >= 1 && date.month <= 12 ? date.month - 1 : 0;
  for (int i = 0; i < 3; ++i) *out++ = static_cast<uint8_t>(kMonthNames[month * 3 + i]);
  *out++ = ' ';
  if (date.day >= 10) *out++ = static_cast<uint8_t>('0' + date.day / 10 % 10);
  *out++ = static_cast<uint8_t>('0' + date.day % 10);
  *out = '\0';
}

void draw_title_line(ScreenLevel& app, const char* caption, uint8_t row) {
  ScreenPos pos = screen_pos(row, 0);
  set_position(app, pos);
  put_char_highlighted(app, ' ', pos);
  pos = screen_pos(row, 1);
  set_position(app, pos);
  pos = print_highlighted(app, caption, pos).pos;
  do {
    pos = put_char_highlighted(app, ' ', pos);
  } while (pos_col(pos) < kProductColumn);
  pos = screen_pos(row, kProductColumn);
  set_position(app, pos);
  const char* product = app.title.product_title ? app.title.product_title : "";
  pos = print_highlighted(app, product, pos).pos;
  put_char_highlighted(app, ' ', pos);
  // The date belongs to the home screen's own caption, not to a look-alike.
  if (caption == app.title.home_caption) {
    format_date_text(app);
    pos = screen_pos(0, kDateColumn);
    set_position(app, pos);
    print_highlighted(app, line_text(app), pos);
  }
}
