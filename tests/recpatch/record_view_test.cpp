// The record patcher's record view: records shown as dumps, F5, F10, Esc,
// the changed byte.
#include <gtest/gtest.h>

#include "tests/recpatch/recpatch_fixture.h"

namespace {

using namespace recpatch_test;

TEST(RecordView, A384ByteRecordEndsWith64BytesOnRows12To14AndTheStatusLineStandsAtItsColumns) {
  Session s;
  Bytes rec(384, 0x00);
  rec[5] = 0xA7;
  rec[6] = 0x41;
  rec[7] = 0x7B;
  rec[8] = 0x1F;
  rec[9] = 0x20;
  rec[10] = 0x7A;
  rec[383] = 0x5A;
  s.put("XDAT3.TXT", rec);
  s.answer({"3", "", "", "", ""}, kKeyN);
  s.m.push_key(keys::kEnter);
  ASSERT_EQ(s.run(), 0);
  ASSERT_EQ(s.status_waits().size(), 1u);
  const Wait w = s.status_waits()[0];
  // A7h: A above 7, no character.
  EXPECT_EQ(w.ch(0, 5), ' ');
  EXPECT_EQ(w.ch(1, 5), 'A');
  EXPECT_EQ(w.ch(2, 5), '7');
  // 41h: the letter A above 4 and 1.
  EXPECT_EQ(w.ch(0, 6), 'A');
  EXPECT_EQ(w.ch(1, 6), '4');
  EXPECT_EQ(w.ch(2, 6), '1');
  // 7Bh and 1Fh show no character; 20h and 7Ah do.
  EXPECT_EQ(w.text(1, 7, 4), "7127");
  EXPECT_EQ(w.text(2, 7, 4), "BF0A");
  EXPECT_EQ(w.ch(0, 7), ' ');
  EXPECT_EQ(w.ch(0, 8), ' ');
  EXPECT_EQ(w.ch(0, 10), 'z');
  for (int line = 0; line < 4; ++line) {
    EXPECT_EQ(w.ch(line * 3 + 1, 79), '0') << line;
    EXPECT_EQ(w.ch(line * 3 + 2, 79), '0') << line;
  }
  // The fifth line: 64 bytes, the last one 5Ah in column 63.
  EXPECT_EQ(w.ch(12, 63), 'Z');
  EXPECT_EQ(w.ch(13, 63), '5');
  EXPECT_EQ(w.ch(14, 63), 'A');
  EXPECT_EQ(w.text(13, 64), std::string(16, ' '));
  EXPECT_EQ(w.text(14, 64), std::string(16, ' '));
  EXPECT_EQ(w.text(15), std::string(80, ' '));
  EXPECT_EQ(w.text(24),
            "ENTRY:    ENTER=Continue  F5=Delete  F10=Go to End  ESC=Abort  Record: 1        ");
  EXPECT_EQ(w.cursor_row, 24);
  EXPECT_EQ(w.cursor_col, 6);
}

TEST(RecordView, A640ByteRecordFillsRows0To23) {
  Session s;
  Bytes rec(640, 0x55);
  rec[639] = 0x3F;
  s.put("XDAT4.TXT", rec);
  s.answer({"4", "", "", "", ""}, kKeyN);
  s.m.push_key(keys::kEnter);
  ASSERT_EQ(s.run(), 0);
  ASSERT_EQ(s.status_waits().size(), 1u);
  const Wait w = s.status_waits()[0];
  for (int line = 0; line < 8; ++line) {
    EXPECT_EQ(w.text(line * 3, 0, 79), std::string(79, 'U')) << line;
    EXPECT_EQ(w.text(line * 3 + 1, 0, 79), std::string(79, '5')) << line;
    EXPECT_EQ(w.text(line * 3 + 2, 0, 79), std::string(79, '5')) << line;
  }
  EXPECT_EQ(w.ch(21, 79), '?');
  EXPECT_EQ(w.ch(22, 79), '3');
  EXPECT_EQ(w.ch(23, 79), 'F');
  // Unnumbered: no record number on the status line.
  EXPECT_EQ(w.text(24, 52), "ESC=Abort" + std::string(19, ' '));
}

TEST(RecordView, AShortLastRecordIsShownAndCopiedWithItsRealLength) {
  Session s;
  const Bytes file = pattern(384 * 2 + 100);
  s.put("XDAT3.TXT", file);
  s.answer({"3", "", "", "", ""}, kKeyY);
  s.m.push_keys({keys::kEnter, keys::kEnter, keys::kEnter});
  ASSERT_EQ(s.run(), 0);
  const auto shown = s.status_waits();
  ASSERT_EQ(shown.size(), 3u);
  const Wait& last = shown[2];
  // 100 bytes: a full first line and 20 bytes of the second.
  EXPECT_NE(last.ch(4, 19), ' ');
  EXPECT_NE(last.ch(5, 19), ' ');
  EXPECT_EQ(last.text(4, 20), std::string(60, ' '));
  EXPECT_EQ(last.text(7), std::string(80, ' '));
  EXPECT_EQ(last.text(24, 63, 9), "Record: 3");
  EXPECT_EQ(s.copy(), file);
  EXPECT_EQ(read_file(s.c("XDAT3.TXT")), file);
}

TEST(RecordView, F5DeletesANumberedRecordFromTheCopyAndBeepsOtherwise) {
  struct Case {
    const char* file_number;
    size_t record_size;
    bool deletes;
  };
  for (const Case& c : {Case{"3", 384, true}, Case{"4", 640, false}}) {
    SCOPED_TRACE(c.file_number);
    Session s;
    const size_t r = c.record_size;
    const Bytes file = pattern(r * 3, r);
    s.put(std::string("XDAT") + c.file_number + ".TXT", file);
    s.answer({c.file_number, "", "", "", ""}, kKeyY);
    s.m.push_keys({keys::kEnter, keys::kF5, keys::kEnter});
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(s.copy(), c.deletes ? join({slice(file, 0, r), slice(file, 2 * r, 3 * r)}) : file);
    const auto shown = s.status_waits();
    ASSERT_EQ(shown.size(), 3u);
    if (c.deletes) {
      EXPECT_EQ(shown[2].text(24, 63, 9), "Record: 3");
    }
    EXPECT_EQ(s.m.bells(), c.deletes ? 0 : 1);
  }
}

TEST(RecordView, F10OnTheFirstRecordCopiesEveryBlockWithoutShowingMore) {
  Session s;
  // 166 records a block: two full blocks and a part of a third.
  const Bytes file = pattern(384 * (166 * 2 + 10));
  s.put("XDAT3.TXT", file);
  s.answer({"3", "", "", "", ""}, kKeyY);
  s.m.push_key(keys::kF10);
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(s.status_waits().size(), 1u);
  EXPECT_EQ(s.m.keys_left(), 0u);
  EXPECT_EQ(s.copy(), file);
  // The last block cleared the screen, its pass counter included.
  std::string blank;
  for (int r = 0; r < 25; ++r) blank += std::string(80, ' ') + "\n";
  EXPECT_EQ(s.m.screen_text(), blank);
}

TEST(RecordView, EscInTheSecondBlockLeavesExactlyTheFirstBlocksKeptRecords) {
  Session s;
  const Bytes file = pattern(384 * 200);
  s.put("XDAT3.TXT", file);
  s.answer({"3", "", "", "", ""}, kKeyY);
  s.m.push_key(keys::kF5);  // record 1 deleted
  for (int i = 1; i < 166; ++i) s.m.push_key(keys::kEnter);
  s.m.push_key(keys::kEsc);  // the first record of the second block
  ASSERT_EQ(s.run(), 0);
  const auto shown = s.status_waits();
  ASSERT_EQ(shown.size(), 167u);
  EXPECT_EQ(shown.back().text(24, 63, 11), "Record: 167");
  EXPECT_EQ(s.copy(), slice(file, 384, 384 * 166));
  EXPECT_EQ(s.m.bells(), 0);
}

TEST(RecordView, TheChangeByteIsOfferedRightAfterItIsShownAndReachesOnlyTheCopy) {
  Session s;
  const Bytes file = pattern(5000);
  s.put("XDAT3.TXT", file);
  s.answer({"3", "1000", "", "", "1500"}, kKeyY);
  s.m.push_key(keys::kEnter);  // the pass's first record
  s.m.push_text("65\r");
  ASSERT_EQ(s.run(), 0);
  const auto shown = s.status_waits();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text(24, 63, 9), "Record: 3");
  const Wait* patch = s.first_patch_wait();
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(patch->text(24, 10, 16), "Change Byte 1500");
  const std::string value = std::to_string(file[1500]);
  EXPECT_EQ(patch->text(24, 30, 9 + static_cast<int>(value.size())), "Equal To " + value);
  EXPECT_EQ(patch->cursor_row, 24);
  EXPECT_EQ(patch->cursor_col, 54);
  // Byte 1500 is the 117th byte of the second record: line 1, column 36.
  EXPECT_NE(patch->ch(4, 36), ' ');
  EXPECT_EQ(patch->ch(4, 37), ' ');
  EXPECT_EQ(patch->ch(5, 37), ' ');
  Bytes expected = slice(file, 1000, file.size());
  expected[500] = 65;
  EXPECT_EQ(s.copy(), expected);
  EXPECT_EQ(read_file(s.c("XDAT3.TXT")), file);
  // After the change the rest of the record was shown and nothing waited.
  EXPECT_EQ(s.m.keys_left(), 0u);
  EXPECT_EQ(s.m.bells(), 0);
}

TEST(RecordView, AnAcceptedChangeWithoutACopyLeavesNoTrace) {
  Session s;
  const Bytes file = pattern(2000);
  s.put("XDAT3.TXT", file);
  s.answer({"3", "", "", "", "10"}, kKeyN);
  s.m.push_text("0\r");
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(read_file(s.c("XDAT3.TXT")), file);
  EXPECT_FALSE(exists(s.c("XDAT7.TXT")));
  EXPECT_TRUE(s.status_waits().empty());
}

TEST(RecordView, ARefusedChangeEndsThePassWithTheCompletedBlocksOnly) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {
      {"esc", {keys::kEsc}},
      {"empty", {keys::kEnter}},
      {"not a number", {'x', keys::kEnter}},
      {"above 255", {'2', '5', '6', keys::kEnter}},
      {"negative", {'-', '1', keys::kEnter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const Bytes file = pattern(384 * 170);
    s.put("XDAT3.TXT", file);
    // The change byte lies in the second block's first record, the first
    // record shown.
    s.answer({"3", "", "", "63744", "64000"}, kKeyY);
    for (uint16_t k : c.keys) s.m.push_key(k < 0x100 ? pc::key_for_char(static_cast<uint8_t>(k)) : k);
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(s.copy(), slice(file, 0, 63744));
    EXPECT_EQ(read_file(s.c("XDAT3.TXT")), file);
    EXPECT_EQ(s.m.bells(), 0);
    EXPECT_TRUE(s.status_waits().empty());
  }
}

TEST(RecordView, OffsetsPickTheRecordsShown) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;  // start, size, view, change
    std::string first_record;          // status line label of the first shown record
    std::string change_text;           // "" when no change is offered first
  };
  const Case cases[] = {
      // Pass-relative starts below 4,000 are hidden: the first shown is the
      // 12th record of the pass, numbered 3 + 11.
      {"view 5000 from start 1000", {"1000", "", "5000", ""}, "Record: 14", ""},
      {"view below start", {"1000", "", "10", ""}, "Record: 3", ""},
      // The view resets to the pass's start: its first record is shown, then
      // the change byte is offered in the third.
      {"change before view", {"1000", "", "6000", "2000"}, "Record: 3", "Change Byte 2000"},
      {"change at start", {"1000", "", "", "1000"}, "", "Change Byte 1000"},
      {"record number past 16 bits", {"70000", "1", "", ""}, "Record: 70001", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const Bytes file = pattern(80000);
    s.put("XDAT3.TXT", file);
    std::vector<std::string> answers{"3"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    s.answer(answers, kKeyY);
    s.m.push_key(keys::kEnter);
    s.m.push_key(keys::kEnter);
    s.m.push_key(keys::kEnter);
    s.m.push_key(keys::kEsc);
    EXPECT_EQ(s.run(), 0);
    const std::vector<Wait> shown = s.status_waits();
    const Wait* first_status = shown.empty() ? nullptr : &shown[0];
    const Wait* first_patch = s.first_patch_wait();
    if (!c.first_record.empty()) {
      ASSERT_NE(first_status, nullptr);
      EXPECT_EQ(first_status->text(24, 63, static_cast<int>(c.first_record.size())), c.first_record);
    }
    if (!c.change_text.empty()) {
      ASSERT_NE(first_patch, nullptr);
      EXPECT_EQ(first_patch->text(24, 10, static_cast<int>(c.change_text.size())), c.change_text);
    }
  }
}

TEST(RecordView, TheChangeByteIsOfferedAtTheRightPlaceInTheRecord) {
  // Pass-relative byte 1,000 is byte 232 of the pass's third record: line 2,
  // column 72; nothing after it is shown before the dialogue.
  Session s;
  const Bytes file = pattern(4000);
  s.put("XDAT3.TXT", file);
  s.answer({"3", "1000", "", "6000", "2000"}, kKeyN);
  s.m.push_keys({keys::kEnter, keys::kEnter});
  s.m.push_key(keys::kEsc);
  ASSERT_EQ(s.run(), 0);
  const Wait* patch = s.first_patch_wait();
  ASSERT_NE(patch, nullptr);
  EXPECT_NE(patch->ch(7, 72), ' ');
  EXPECT_EQ(patch->ch(7, 73), ' ');
  EXPECT_EQ(patch->ch(8, 73), ' ');
  EXPECT_EQ(s.status_waits().size(), 2u);
}

TEST(RecordView, ARecordLongerThan640BytesShowsItsFirst640AndIsCopiedWhole) {
  Session s;
  const Bytes file = pattern(700 * 2, 700);
  s.put("XDAT4.TXT", file);
  // The change byte beyond the 640th is still offered, with its value.
  s.answer({"4", "", "700", "", "1390"}, kKeyY);
  s.m.push_key(keys::kEnter);
  s.m.push_text("1\r");
  ASSERT_EQ(s.run(), 0);
  const auto shown = s.status_waits();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].ch(23, 79), ' ');
  EXPECT_EQ(shown[0].text(24, 63, 9), "Record: 1");
  Bytes expected = file;
  expected[1390] = 1;
  EXPECT_EQ(s.copy(), expected);
}

TEST(RecordView, AnEmptyPassShowsNothingAndWaitsForNothing) {
  for (const char* start : {"", "384"}) {
    SCOPED_TRACE(start);
    Session s;
    s.put("XDAT3.TXT", std::string(start).empty() ? Bytes{} : pattern(384));
    s.answer({"3", start, "", "", ""}, kKeyY);
    ASSERT_EQ(s.run(), 0);
    EXPECT_TRUE(s.status_waits().empty());
    EXPECT_TRUE(exists(s.c("XDAT7.TXT")));
    EXPECT_TRUE(s.copy().empty());
    EXPECT_EQ(s.m.bells(), 0);
  }
}

}  // namespace
