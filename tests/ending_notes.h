// A program run whole on the scripted machine to its end, for the note it
// leaves (why it ended, as the user is told once the terminal is back):
// the files it finds on drive C, the keys typed, and afterwards the note,
// the exit code and the keys it did not take.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scan_codes.h"
#include "platform/scripted.h"
#include "tests/test_files.h"

namespace ending_test {

constexpr uint16_t kAnyKey = pc::keys::kEnter;  // for a stop's box
const std::string kEsc(1, '\x1B');

// "{C}" in an expected note stands for drive C's directory.
inline std::string with_drive_c(std::string text, const std::string& c) {
  for (size_t at; (at = text.find("{C}")) != std::string::npos;) text.replace(at, 3, c);
  return text;
}

// Keys as typed text: "\x1B" is the Esc key.
inline void type(pc::ScriptedMachine& m, const std::string& text) {
  for (char ch : text) {
    if (ch == '\x1B') {
      m.push_key(pc::keys::kEsc);
    } else {
      m.push_text(std::string(1, ch));
    }
  }
}

struct Case {
  const char* what;
  std::function<void(pc::ScriptedMachine&)> set_up;  // files on drive C
  std::string typed;
  std::vector<uint16_t> then;  // keys after the typed text
  std::string note;            // empty: nothing to tell
};

inline void put(pc::ScriptedMachine& m, const std::string& name, size_t bytes) {
  put_file(m.path_on_c(name), std::string(bytes, 'r'));
}

inline void run_case(const Case& c, const std::function<void(App&)>& program) {
  SCOPED_TRACE(c.what);
  pc::ScriptedMachine m;
  c.set_up(m);
  type(m, c.typed);
  for (uint16_t k : c.then) m.push_key(k);
  const Ended ended = run_program(m, program);
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(ended.note, with_drive_c(c.note, m.drive_c()));
  EXPECT_EQ(m.keys_left(), 0u) << "the program ended before its last key";
  EXPECT_EQ(m.sessions_ended(), 1);
}

inline const auto kNoFiles = [](pc::ScriptedMachine&) {};

}  // namespace ending_test
