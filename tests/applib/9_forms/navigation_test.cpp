// The arrows and links between the fields of one group.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"
#include "tests/applib/9_forms/forms_fixture.h"

namespace {

// The tests ask which field an arrow or a link leads to, first as a bare calculation and then on a
// screen. The table cases build a form state from places alone and call next_field, which needs no
// App and leaves the state as it is. The Navigation tests install real file bytes, select a group
// and move with step_field, which also changes the current field and the highlight. Field numbers
// count from 1 in the order of the records, and that order decides ties and where a row begins.
struct Place {
  uint8_t row, col, skip;
};

// One arrow pressed on one layout. Both start and expected are field numbers, so field 1 is the
// first place in the list; an expected number equal to start means that the arrow finds nowhere to
// go.
struct Move {
  const char* what;
  std::vector<Place> fields;
  uint8_t start;
  Direction direction;
  uint8_t expected;
};

constexpr uint8_t S = 1;  // skipped by the arrows

// Up and Down first find the next row with a selectable field, then the nearest column on it. From
// column 30, columns 20 and 40 are both 10 away: Down examines fields 2 and 3 and takes 3, while
// Up examines them in reverse and takes 2. The search ends at the first field on another row, so a
// row's fields must stand together in the file: with rows 7, 8, 7 the second field on row 7 is
// never considered. Right and Left repeat their move while they land on skipped fields.
const Move kMoves[] = {
    // Up and Down.
    {"down to the field in the same column", {{5, 30, 0}, {7, 10, 0}, {7, 30, 0}, {7, 50, 0}}, 1, Direction::Down, 3},
    {"down: of equal distances the last examined wins", {{5, 30, 0}, {7, 20, 0}, {7, 40, 0}, {9, 30, 0}}, 1, Direction::Down, 3},
    {"up: of equal distances the last examined wins", {{5, 30, 0}, {7, 20, 0}, {7, 40, 0}, {9, 30, 0}}, 4, Direction::Up, 2},
    {"down: the nearer column wins over a later one", {{5, 30, 0}, {7, 28, 0}, {7, 40, 0}}, 1, Direction::Down, 2},
    {"down from the last row wraps to the first", {{5, 30, 0}, {6, 30, 0}, {7, 30, 0}}, 3, Direction::Down, 1},
    {"up from the first row wraps to the last", {{5, 30, 0}, {6, 30, 0}, {7, 30, 0}}, 1, Direction::Up, 3},
    {"the wrap passes over a skipped field", {{5, 30, S}, {6, 30, 0}, {7, 30, 0}}, 3, Direction::Down, 2},
    {"down passes over a skipped field", {{5, 30, 0}, {6, 30, S}, {7, 30, 0}}, 1, Direction::Down, 3},
    {"up passes over a skipped field", {{5, 30, 0}, {6, 30, S}, {7, 30, 0}}, 3, Direction::Up, 1},
    {"skipped fields on the row found are no candidates", {{5, 30, 0}, {7, 10, 0}, {7, 30, S}}, 1, Direction::Down, 2},
    {"the column search ends at the next other row", {{5, 30, 0}, {7, 10, 0}, {8, 30, 0}, {7, 30, 0}}, 1, Direction::Down, 2},
    {"the column search does not wrap", {{7, 10, 0}, {5, 30, 0}, {7, 30, 0}}, 2, Direction::Up, 1},
    {"nothing else selectable off the row: the field stays", {{5, 30, 0}, {5, 40, 0}, {6, 30, S}}, 1, Direction::Down, 1},
    {"a group of one field: the field stays", {{5, 30, 0}}, 1, Direction::Up, 1},
    // Right and Left.
    {"right along the row", {{5, 20, 0}, {5, 40, 0}, {7, 20, 0}, {7, 40, 0}}, 1, Direction::Right, 2},
    {"right from a row's end to the next row", {{5, 20, 0}, {5, 40, 0}, {7, 20, 0}, {7, 40, 0}}, 2, Direction::Right, 3},
    {"right over empty rows", {{5, 20, 0}, {5, 40, 0}, {8, 20, 0}}, 2, Direction::Right, 3},
    {"right from the last field to field 1", {{5, 20, 0}, {5, 40, 0}, {7, 20, 0}, {7, 40, 0}}, 4, Direction::Right, 1},
    {"right takes the first field of the next row in field order", {{5, 20, 0}, {7, 40, 0}, {7, 20, 0}}, 1, Direction::Right, 2},
    {"left along the row", {{5, 20, 0}, {5, 40, 0}, {7, 20, 0}, {7, 40, 0}}, 2, Direction::Left, 1},
    {"left from a row's start to the row before", {{5, 20, 0}, {5, 40, 0}, {7, 20, 0}, {7, 40, 0}}, 3, Direction::Left, 2},
    {"left from field 1 to the last field", {{5, 20, 0}, {5, 40, 0}, {7, 20, 0}, {7, 40, 0}}, 1, Direction::Left, 4},
    {"right repeats past a skipped field", {{5, 20, 0}, {5, 40, S}, {7, 20, 0}}, 1, Direction::Right, 3},
    {"left repeats past a skipped field", {{5, 20, 0}, {5, 40, S}, {7, 20, 0}}, 3, Direction::Left, 1},
    {"right round the end past skipped fields", {{5, 20, 0}, {5, 40, S}, {7, 20, S}}, 1, Direction::Right, 1},
    // 1 -> 3 -> 1 -> ... among skipped fields, never reaching field 2.
    {"right going round among skipped fields: the field stays", {{6, 20, S}, {5, 20, 0}, {7, 20, S}}, 2, Direction::Right, 2},
    {"left going round among skipped fields: the field stays", {{6, 20, S}, {7, 20, 0}, {5, 20, S}}, 2, Direction::Left, 2},
    // No field may be selected at all.
    {"all skipped: down returns", {{5, 20, S}, {6, 20, S}}, 1, Direction::Down, 1},
    {"all skipped: up returns", {{5, 20, S}, {6, 20, S}}, 2, Direction::Up, 2},
    {"all skipped: right returns", {{5, 20, S}, {6, 20, S}, {6, 40, S}}, 1, Direction::Right, 1},
    {"all skipped: left returns", {{5, 20, S}, {6, 20, S}, {6, 40, S}}, 3, Direction::Left, 3},
};

// The form state of a group of these fields, field `current` current.
struct Form {
  // Owns the records that the state points into, so it has to live as long as the state is used. A
  // copied Form would still point at the records of the original.
  std::vector<FieldRecord> records;
  FormState state;

  Form(const std::vector<Place>& places, uint8_t current) {
    for (const Place& p : places) records.push_back(field_at(p.row, p.col, p.skip));
    state.field_count = static_cast<uint8_t>(records.size());
    // The address is taken after the last record has been added, since a growing vector moves its
    // contents.
    state.first_field.record = records.data();
    state.current_field_number = current;
  }
};

TEST(NextField, ArrowsFindTheFieldTheOperatorExpects) {
  for (const Move& c : kMoves) {
    SCOPED_TRACE(c.what);
    const Form f(c.fields, c.start);
    // Some cases skip every field or circle among skipped ones. For these the call has to return
    // at all, and it must give back the start field.
    EXPECT_EQ(next_field(f.state, c.direction), c.expected);
  }
}

TEST(NextField, ALinkNamesItsFieldSkippedOrNotAndOnlyAFieldOfTheGroup) {
  struct Case {
    uint8_t link;
    std::optional<uint8_t> expected;
  };
  // Field 2 is skipped by the arrows, but a link may name it, and field 1 may link to itself. 0
  // means no link, and 4 and 255 lie beyond the three fields; all three give no field.
  const Case cases[] = {{2, 2}, {3, 3}, {1, 1}, {0, std::nullopt}, {4, std::nullopt}, {255, std::nullopt}};
  for (const Case& c : cases) {
    // Converted to int because a uint8_t would be printed as a character.
    SCOPED_TRACE(int{c.link});
    Form f({{5, 20, 0}, {6, 20, S}, {7, 20, 0}}, 1);
    // The state points at these same records, so the change is seen without building it again.
    f.records[0].link = c.link;
    EXPECT_EQ(next_field(f.state, Direction::Link), c.expected);
  }
}

// The machine stands before the App, which is built on it.
struct Navigation : ::testing::Test {
  pc::ScriptedMachine m;
  App app{m};

  void load(const std::vector<Place>& places) {
    TestGroup g;
    for (size_t i = 0; i < places.size(); ++i)
      g.push_back({"F" + std::to_string(i + 1), field_at(places[i].row, places[i].col, places[i].skip)});
    ASSERT_FALSE(install_basic_files(app, basic_file_bytes({g})));
  }
};

// The engine moves the highlight for every direction alike.
TEST_F(Navigation, TheHighlightMovesWithTheCurrentField) {
  struct Step {
    Direction direction;
    uint8_t from, to;
  };
  // F1 F2 on row 5, F3 on row 6; F1 links to F3.
  const Step steps[] = {{Direction::Down, 1, 3}, {Direction::Up, 3, 1},    {Direction::Right, 1, 2},
                        {Direction::Left, 2, 1}, {Direction::Link, 1, 3}};
  for (const Step& c : steps) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    TestGroup g = {{"F1", field_at(5, 20)}, {"F2", field_at(5, 40)}, {"F3", field_at(6, 20)}};
    g[0].record.link = 3;
    ASSERT_FALSE(install_basic_files(app, basic_file_bytes({g})));
    // Labels and highlights of the previous step would otherwise still be on the screen and could
    // satisfy the checks.
    clear_screen(app);
    // The group has to be selected before it is drawn, as selecting sets the form state that the
    // drawing works from. The same field number goes to both, so that the highlighted field is
    // also the current one.
    select_group(app, 1, c.from);
    draw_group(app, c.from);
    // Refers to the record in the loaded file data and not to the current-field pointer, so it
    // still names the old field after step_field has moved on.
    const FieldRecord& from = *app.forms.form.current_field.record;
    EXPECT_EQ(m.attr_at(from.label_row, from.label_col), kAttrHighlight);
    step_field(app, c.direction);
    EXPECT_EQ(app.forms.form.current_field_number, c.to);
    const FieldRecord& to = *app.forms.form.current_field.record;
    // Both letters of the old label must be normal again and the text itself unchanged: moving the
    // highlight alters only the attributes.
    EXPECT_EQ(m.attr_at(from.label_row, from.label_col), kAttrNormal);
    EXPECT_EQ(m.attr_at(from.label_row, from.label_col + 1), kAttrNormal);
    EXPECT_EQ(m.row_text(from.label_row, from.label_col, 2), c.from == 1 ? "F1" : c.from == 2 ? "F2" : "F3");
    EXPECT_EQ(m.attr_at(to.label_row, to.label_col), kAttrHighlight);
    EXPECT_EQ(m.attr_at(to.label_row, to.label_col + 1), kAttrHighlight);
  }
}

TEST_F(Navigation, ALinkReachesASkippedFieldAndALinkToNoFieldShowsTheLinkError) {
  TestGroup g = {{"One", field_at(5, 20)}, {"Two", field_at(6, 20, S)}, {"Three", field_at(7, 20)}};
  // Field 2 is one the arrows pass over, so only the link can bring the highlight there.
  g[0].record.link = 2;
  g[2].record.link = 4;  // the group has three fields
  ASSERT_FALSE(install_basic_files(app, basic_file_bytes({g})));
  select_group(app, 1, 1);
  draw_group(app, 1);
  step_field(app, Direction::Link);
  EXPECT_EQ(app.forms.form.current_field_number, 2);
  EXPECT_EQ(m.attr_at(6, 20), kAttrHighlight);

  for (uint8_t from : {3, 2}) {  // a link beyond the group, and none at all
    SCOPED_TRACE(from);
    // Sets the current field directly, so each round starts from a known field whatever the round
    // before left behind.
    select_field(app, from);
    // The link error waits for one key, and this ENTER is used up by it.
    m.push_keys({pc::keys::kEnter});
    step_field(app, Direction::Link);
    EXPECT_EQ(m.row_text(0, 0, 10), "Error-D25 ");
    // Fields 2 and 3 stand on rows 6 and 7, hence the + 4.
    EXPECT_EQ(m.row_text(from + 4, 20, 5), "     ");  // cleared, nothing redrawn
    // A failed link does not move: the current field is the same as before the error.
    EXPECT_EQ(app.forms.form.current_field_number, from);
    EXPECT_EQ(m.keys_left(), 0u);
  }
}

TEST_F(Navigation, GroupsAreCountedOnlyWhenTheyHoldTexts) {
  // Two texts, then an empty group, then three texts.
  BasicFileBytes b = basic_file_bytes({{{"a", field_at(5, 20)}, {"b", field_at(6, 20)}},
                                       {{"c", field_at(7, 20)}, {"d", field_at(8, 20)}, {"e", field_at(9, 21)}}});
  // Puts a second marker straight before the group of c, which makes an empty group between the
  // two. All labels are single letters, so the search finds that label and nothing else.
  b.texts.insert(b.texts.find("c"), "<");
  ASSERT_FALSE(install_basic_files(app, b));
  // The group of c is the third marker in the file but is still group 2, because the empty one
  // gets no number.
  select_group(app, 2, 1);
  const FormState& s = app.forms.form;
  EXPECT_EQ(s.group_number, 2);
  EXPECT_EQ(s.field_count, 3);
  EXPECT_STREQ(s.first_field.text, "c");
  // The third record: file 116 offset 60.
  EXPECT_EQ(reinterpret_cast<const char*>(s.first_field.record) -
                reinterpret_cast<const char*>(app.forms.basic_files.field_records),
            60);
  EXPECT_STREQ(s.last_field.text, "e");
  // Only e has column 21, so this shows that the last text and the last record belong together.
  EXPECT_EQ(s.last_field.record->value_col, 21);
}

}  // namespace
