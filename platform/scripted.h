// The scripted machine: the stand-in PC for tests. Keys come from a script;
// a program that asks for more keys than the script holds fails the test at
// once (ScriptExhausted), it never waits. The text buffer, the cursor, the
// bells and the printer bytes can be read back; the date, the memory pool
// and the multitasker's answer can be set. Drive C is a fresh temporary
// directory, removed with the machine.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/scan_codes.h"

namespace pc {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program asked for a key the script does not hold") {}
};

class ScriptedMachine : public Machine {
 public:
  // extra_drives: letter -> directory, beside drive C.
  explicit ScriptedMachine(std::vector<std::pair<char, std::string>> extra_drives = {});
  ~ScriptedMachine() override;

  // --- set-up ---
  void push_keys(std::initializer_list<uint16_t> keys);
  void push_key(uint16_t key) { keys_.push_back(key); }
  // Each character as the keystroke a PC keyboard gives for it.
  void push_text(const std::string& text);
  void set_date(DosDate d) { date_ = d; }
  void set_multitasker_segment(uint16_t seg) { multitasker_segment_ = seg; }
  void set_printer_busy_polls(int n) { busy_polls_ = n; }
  // Called at every key wait, before the key is taken.
  std::function<void(ScriptedMachine&)> on_key_wait;

  // --- read-back ---
  uint8_t char_at(int row, int col) const { return text_buffer()[cell_offset(row, col)]; }
  uint8_t attr_at(int row, int col) const { return text_buffer()[cell_offset(row, col) + 1]; }
  // The characters of a row from col on, len cells (to the row's end by default).
  std::string row_text(int row, int col = 0, int len = -1) const;
  std::string screen_text() const;  // all 25 rows, '\n' after each
  int bells() const { return bells_; }
  const std::vector<uint8_t>& printed() const { return printed_; }
  int printer_polls() const { return printer_polls_; }  // status reads, busy or not
  size_t keys_left() const { return keys_.size(); }
  int key_waits() const { return key_waits_; }
  int sessions_ended() const { return sessions_ended_; }
  const std::string& drive_c() const { return drive_c_; }
  std::string path_on_c(const std::string& name) const { return drive_c_ + "/" + name; }

  // --- Machine ---
  DosDate dos_get_date() override { return date_; }
  uint16_t read_key() override;
  uint8_t printer_status() override;
  void printer_byte(uint8_t c) override { printed_.push_back(c); }
  void end_session() override { ++sessions_ended_; }

 protected:
  void bell() override { ++bells_; }
  uint16_t multitasker_answer(uint16_t presumed) override;

 private:
  ScriptedMachine(std::string drive_c, const std::vector<std::pair<char, std::string>>& extra_drives);
  std::string drive_c_;
  std::deque<uint16_t> keys_;
  DosDate date_{1993, 1, 5, 2};
  uint16_t multitasker_segment_ = 0;
  int busy_polls_ = 0;
  int printer_polls_ = 0;
  int bells_ = 0;
  int key_waits_ = 0;
  int sessions_ended_ = 0;
  std::vector<uint8_t> printed_;
};


}  // namespace pc
