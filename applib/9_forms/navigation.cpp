// The arrows between the fields of a group: Up and Down look for the next
// row and the nearest column on it, Left and Right go along the row and on
// to the next rows.
#include "applib/9_forms/forms.h"

#include <cstdlib>
#include <limits>

#include "platform/pc.h"

namespace {

const FieldRecord& record_of(const App& app, int number) {
  return *group_field(app, static_cast<uint8_t>(number)).record;
}

// The field the Right arrow goes to from field k, looking on row `row`.
int right_of(const App& app, int k, uint8_t row) {
  const int count = app.forms.form.field_count;
  if (k == count) return 1;
  for (int j = k + 1; j <= count; ++j)
    if (record_of(app, j).value_row == row) return j;
  const int last_row = record_of(app, count).value_row;
  if (row >= last_row) return 1;
  for (int r = row + 1; r <= last_row; ++r)
    for (int j = 1; j <= count; ++j)
      if (record_of(app, j).value_row == r) return j;
  return 1;  // not reached: the last field lies on the last row
}

// The mirror image for the Left arrow.
int left_of(const App& app, int k, uint8_t row) {
  const int count = app.forms.form.field_count;
  if (k == 1) return count;
  for (int j = k - 1; j >= 1; --j)
    if (record_of(app, j).value_row == row) return j;
  const int first_row = record_of(app, 1).value_row;
  if (row <= first_row) return count;
  for (int r = row - 1; r >= first_row; --r)
    for (int j = count; j >= 1; --j)
      if (record_of(app, j).value_row == r) return j;
  return count;  // not reached: field 1 lies on the first row
}

}  // namespace

void move_vertical(App& app, Direction direction) {
  const FormState& s = app.forms.form;
  const int count = s.field_count;
  const int step = direction == Direction::Up ? -1 : 1;
  const FieldRecord& from = *s.current_field.record;
  const uint8_t row = from.value_row;
  const int col = from.value_col;

  // The next row, with wrap: the first field off the current row that the
  // arrows may stop at.
  int found = 0;
  for (int k = s.current_field_number, steps = 0; steps < count; ++steps) {
    k += step;
    if (k < 1) k = count;
    if (k > count) k = 1;
    const FieldRecord& r = record_of(app, k);
    if (r.value_row != row && r.skip == 0) {
      found = k;
      break;
    }
  }
  if (found == 0) return;

  // The nearest column on that row, without wrap; the last of equal
  // distances wins, a field in the very column at once.
  const uint8_t target_row = record_of(app, found).value_row;
  int best = found;
  int best_distance = std::numeric_limits<int>::max();
  for (int k = found; k >= 1 && k <= count; k += step) {
    const FieldRecord& r = record_of(app, k);
    if (r.skip != 0) continue;
    if (r.value_row != target_row) break;
    const int distance = std::abs(r.value_col - col);
    if (distance == 0) {
      best = k;
      break;
    }
    if (distance <= best_distance) {
      best = k;
      best_distance = distance;
    }
  }
  select_field(app, static_cast<uint8_t>(best));
}

void move_horizontal(App& app, Direction direction) {
  FormState& s = app.forms.form;
  const Field start = s.current_field;
  const uint8_t start_number = s.current_field_number;
  unhighlight_field(app, start);
  int k = start_number;
  uint8_t row = start.record->value_row;
  // From a field the arrows pass over the search goes on from there. After
  // as many tries as the group has fields it can only be going round among
  // such fields: the current field stays.
  bool moved = false;
  for (int tries = 0; tries <= s.field_count; ++tries) {
    k = direction == Direction::Right ? right_of(app, k, row) : left_of(app, k, row);
    const FieldRecord& r = record_of(app, k);
    if (r.skip == 0) {
      moved = true;
      break;
    }
    row = r.value_row;
  }
  if (moved) {
    select_field(app, static_cast<uint8_t>(k));
  } else {
    s.current_field = start;
    s.current_field_number = start_number;
  }
  highlight_field(app, s.current_field);
}
