// --record: every key the operator presses, appended to a key file
// (key_file.h) as it comes: the keys of one key wait (those that came
// together) on a line, runs of typed characters as one quoted text. The
// line is written again whole with each key, so that the file is a key
// file at every moment: a session cut off by a signal keeps what it had.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace pc {

class KeyRecorder {
 public:
  // The recorder, or why the file cannot be recorded to (said as why
  // alone). The file is made when it is missing, and must be a plain file;
  // what it holds stays, and the session begins with heading as a comment
  // line.
  static Result<std::unique_ptr<KeyRecorder>> open(const std::string& path, std::string_view heading);
  ~KeyRecorder();
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;

  // waited: the key did not come together with the one before; it begins a
  // line.
  void key(uint16_t key, bool waited);
  // Done while every key is in the file; else the first write that failed,
  // after which nothing more was recorded.
  const Done& recorded() const { return recorded_; }

 private:
  KeyRecorder(int fd, off_t end) : fd_(fd), line_start_(end) {}
  void write_line(const std::string& text);

  int fd_;
  off_t line_start_;  // where the line being recorded begins
  std::vector<uint16_t> line_;
  Done recorded_;
};

}  // namespace pc
