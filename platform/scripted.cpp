/*
 * Plays the PC from a key queue and counters: pushed keys wait in keys_ until read_key() takes
 * them from the front, and row_text() and screen_text() turn the text buffer back into strings.
 * Drive C's directory is made before the base Machine is constructed, since the base takes the
 * drive map, and the destructor removes it.
 */
#include "platform/scripted.h"

#include <cstdlib>
#include <filesystem>

#include "platform/scan_codes.h"

namespace pc {

namespace {

std::string make_temp_dir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pc-drive-c-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary drive C");
  return tmpl;
}

DriveMap drives_for(const std::string& c, const std::vector<std::pair<char, std::string>>& extra) {
  DriveMap d;
  d['C' - 'A'] = c;
  // Letters must be capitals A to Z: 'D' gives index 3. A 'C' here replaces the entry set above.
  for (const auto& [letter, dir] : extra) d[static_cast<size_t>(letter - 'A')] = dir;
  return d;
}

}  // namespace

ScriptedMachine::ScriptedMachine(std::vector<std::pair<char, std::string>> extra_drives)
    : ScriptedMachine(make_temp_dir(), extra_drives) {}

// The base is initialised before the member, so drives_for() reads drive_c before the move empties
// it.
ScriptedMachine::ScriptedMachine(std::string drive_c,
                                 const std::vector<std::pair<char, std::string>>& extra_drives)
    : Machine(drives_for(drive_c, extra_drives)), drive_c_(std::move(drive_c)) {}

ScriptedMachine::~ScriptedMachine() {
  std::error_code ec;
  std::filesystem::remove_all(drive_c_, ec);
}

void ScriptedMachine::push_keys(std::initializer_list<uint16_t> keys) {
  for (uint16_t k : keys) keys_.push_back(k);
}

void ScriptedMachine::push_text(const std::string& text) {
  for (unsigned char c : text) keys_.push_back(key_for_char(c));
}

uint16_t ScriptedMachine::multitasker_answer(uint16_t presumed) {
  return multitasker_segment_ == 0 ? presumed : multitasker_segment_;
}

uint16_t ScriptedMachine::read_key() {
  ++key_waits_;
  // Runs before the queue is checked, so the hook can still push the key this call returns.
  if (on_key_wait) on_key_wait(*this);
  if (keys_.empty()) throw ScriptExhausted();
  const uint16_t k = keys_.front();
  keys_.pop_front();
  return k;
}

uint8_t ScriptedMachine::printer_status() {
  ++printer_polls_;
  // After set_printer_busy_polls(2), two polls answer without the not-busy bit and the third has
  // it.
  if (busy_polls_ > 0) {
    --busy_polls_;
    return kPrinterSelected;
  }
  return kPrinterNotBusy | kPrinterSelected;
}

std::string ScriptedMachine::row_text(int row, int col, int len) const {
  if (len < 0) len = kCols - col;
  std::string s;
  for (int c = col; c < col + len && c < kCols; ++c) s.push_back(static_cast<char>(char_at(row, c)));
  return s;
}

std::string ScriptedMachine::screen_text() const {
  std::string s;
  for (int r = 0; r < kRows; ++r) s += row_text(r) + "\n";
  return s;
}


}  // namespace pc
