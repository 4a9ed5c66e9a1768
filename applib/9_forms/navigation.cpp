// The arrows and links between the fields of a group, as a search over the
// form state alone: Up and Down look for the next row and the nearest
// column on it, Left and Right go along the row and on to the next rows, a
// link names its field. The engine draws the move (step_field).
#include "applib/9_forms/forms.h"

#include <cstdlib>
#include <limits>

namespace {

// The records of the selected group stand one after the other, from its
// first field's on.
const FieldRecord& record_of(const FormState& s, int number) { return s.first_field.record[number - 1]; }

// The field the Right arrow goes to from field k, looking on row `row`.
int right_of(const FormState& s, int k, uint8_t row) {
  const int count = s.field_count;
  if (k == count) return 1;
  for (int j = k + 1; j <= count; ++j)
    if (record_of(s, j).value_row == row) return j;
  const int last_row = record_of(s, count).value_row;
  if (row >= last_row) return 1;
  for (int r = row + 1; r <= last_row; ++r)
    for (int j = 1; j <= count; ++j)
      if (record_of(s, j).value_row == r) return j;
  return 1;  // not reached: the last field lies on the last row
}

// The mirror image for the Left arrow.
int left_of(const FormState& s, int k, uint8_t row) {
  const int count = s.field_count;
  if (k == 1) return count;
  for (int j = k - 1; j >= 1; --j)
    if (record_of(s, j).value_row == row) return j;
  const int first_row = record_of(s, 1).value_row;
  if (row <= first_row) return count;
  for (int r = row - 1; r >= first_row; --r)
    for (int j = count; j >= 1; --j)
      if (record_of(s, j).value_row == r) return j;
  return count;  // not reached: field 1 lies on the first row
}

uint8_t move_vertical(const FormState& s, Direction direction) {
  const int count = s.field_count;
  const int step = direction == Direction::Up ? -1 : 1;
  const FieldRecord& from = record_of(s, s.current_field_number);
  const uint8_t row = from.value_row;
  const int col = from.value_col;

  // The next row, with wrap: the first field off the current row that the
  // arrows may stop at.
  int found = 0;
  for (int k = s.current_field_number, steps = 0; steps < count; ++steps) {
    k += step;
    if (k < 1) k = count;
    if (k > count) k = 1;
    const FieldRecord& r = record_of(s, k);
    if (r.value_row != row && r.skip == 0) {
      found = k;
      break;
    }
  }
  if (found == 0) return s.current_field_number;

  // The nearest column on that row, without wrap; the last of equal
  // distances wins, a field in the very column at once.
  const uint8_t target_row = record_of(s, found).value_row;
  int best = found;
  int best_distance = std::numeric_limits<int>::max();
  for (int k = found; k >= 1 && k <= count; k += step) {
    const FieldRecord& r = record_of(s, k);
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
  return static_cast<uint8_t>(best);
}

uint8_t move_horizontal(const FormState& s, Direction direction) {
  int k = s.current_field_number;
  uint8_t row = record_of(s, k).value_row;
  // From a field the arrows pass over the search goes on from there. After
  // as many tries as the group has fields it can only be going round among
  // such fields: the current field stays.
  for (int tries = 0; tries <= s.field_count; ++tries) {
    k = direction == Direction::Right ? right_of(s, k, row) : left_of(s, k, row);
    const FieldRecord& r = record_of(s, k);
    if (r.skip == 0) return static_cast<uint8_t>(k);
    row = r.value_row;
  }
  return s.current_field_number;
}

}  // namespace

std::optional<uint8_t> next_field(const FormState& form, Direction direction) {
  switch (direction) {
    case Direction::Link: {
      // A link that names no field of the group is no link.
      const uint8_t link = record_of(form, form.current_field_number).link;
      if (link == 0 || link > form.field_count) return std::nullopt;
      return link;
    }
    case Direction::Up:
    case Direction::Down:
      return move_vertical(form, direction);
    case Direction::Left:
    case Direction::Right:
      return move_horizontal(form, direction);
  }
  return std::nullopt;
}
