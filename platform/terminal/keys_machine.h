// The machine of a session without a terminal (--keys): its keys come from
// a key file (key_file.h), read whole before the start, its screen is kept
// in memory only, and everything else is the host's as on the terminal
// (HostMachine): the drives, the date, LPT1, the ending signals. No
// terminal is touched: TERM may be unset and standard input and output
// anything.
//
// A key wait the file cannot answer ends the program at 4Ch, as its way out
// does: the keys ran out. A file the program created and was still writing
// then (recpatch's copy) is closed and renamed NAME.incomplete, so that it
// is never left looking complete; so is one an ending signal cut short.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/terminal/host_machine.h"
#include "platform/terminal/key_file.h"

namespace pc {

class KeysMachine : public HostMachine {
 public:
  KeysMachine(const Settings& settings, std::vector<FileKey> keys);
  ~KeysMachine() override;

  uint16_t read_key() override;
  void show_progress() override;
  void end_session() override;

  // After the end. What the screen asked when the keys ran out
  // (text_at_cursor, screen_text.h); nullopt when they did not run out.
  const std::optional<std::string>& ran_out_at() const { return ran_out_at_; }
  // The keys the program did not take, and the place of the first of them.
  size_t keys_left() const { return keys_.size() - next_; }
  KeyFilePlace next_key_place() const { return next_ < keys_.size() ? keys_[next_].place : KeyFilePlace{}; }
  // What became of the files cut short, one line each, for the user.
  const std::vector<std::string>& cut_files() const { return cut_files_; }
  int bells() const { return bells_; }

 protected:
  void bell() override { ++bells_; }

 private:
  void set_cut_files_aside();

  std::vector<FileKey> keys_;
  size_t next_ = 0;
  std::optional<std::string> ran_out_at_;
  std::vector<std::string> cut_files_;
  int bells_ = 0;
};

}  // namespace pc
