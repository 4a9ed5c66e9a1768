// The record patcher run whole on the scripted machine: the dialogue typed
// as keys, the screen caught at every key wait, the files on drive C read
// back afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"
#include "recpatch/recpatch.h"
#include "tests/key_wait.h"
#include "tests/test_files.h"

namespace recpatch_test {

using Bytes = std::vector<uint8_t>;
namespace keys = pc::keys;

constexpr uint16_t kKeyY = pc::key_for_char('Y');
constexpr uint16_t kKeyN = pc::key_for_char('N');

inline Bytes read_file(const std::string& path) {
  const std::string text = file_text(path);
  return Bytes(text.begin(), text.end());
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Records whose bytes differ from record to record and from byte to byte.
inline Bytes pattern(size_t length, size_t record_size = 384) {
  Bytes b(length);
  for (size_t i = 0; i < length; ++i) {
    b[i] = static_cast<uint8_t>((i / record_size) * 31 + (i % record_size) * 7 + 1);
  }
  return b;
}

inline Bytes slice(const Bytes& b, size_t from, size_t to) {
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to));
}

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Key waits at the record view's status line and at its patch dialogue.
inline bool status_line(const Wait& w) { return w.text(24, 0, 6) == "ENTRY:"; }
inline bool patch_dialogue(const Wait& w) { return w.text(24, 43, 10) == "CHANGE TO:"; }

struct Session {
  explicit Session(std::vector<std::pair<char, std::string>> drives = {}) : m(std::move(drives)) {
    m.on_key_wait = [this](pc::ScriptedMachine& mm) { waits.emplace_back(mm); };
  }
  std::string c(const std::string& name) const { return m.path_on_c(name); }
  void put(const std::string& name, const Bytes& data) { put_file(c(name), data); }
  // Typed answers to the prompts, each closed by ENTER, then the Write key.
  void answer(const std::vector<std::string>& lines, uint16_t write_key) {
    for (const std::string& l : lines) m.push_text(l + "\r");
    m.push_key(write_key);
  }
  int run() { return run_program(m, recpatch_main).exit_code; }
  std::vector<Wait> status_waits() const {
    std::vector<Wait> out;
    for (const Wait& w : waits) {
      if (status_line(w)) out.push_back(w);
    }
    return out;
  }
  Bytes copy() const { return read_file(c("XDAT7.TXT")); }
  // The first key wait that shows the patch dialogue; nullptr when none.
  const Wait* first_patch_wait() const {
    for (const Wait& w : waits)
      if (patch_dialogue(w)) return &w;
    return nullptr;
  }

  pc::ScriptedMachine m;
  std::vector<Wait> waits;
};

}  // namespace recpatch_test
