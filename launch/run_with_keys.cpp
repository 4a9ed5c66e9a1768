// A session without a terminal: the key file read and checked whole, then
// the program run on the keys machine.
#include <cstdio>
#include <string>

#include "launch/session.h"
#include "platform/settings.h"
#include "platform/terminal/key_file.h"
#include "platform/terminal/keys_machine.h"
#include "platform/visible_text.h"

namespace {

std::string place(const std::string& file, pc::KeyFilePlace at) {
  return file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

}  // namespace

// line.keys must be set, as it is read here without a test. The answer is 2 when the key file
// cannot be read or parsed, 3 when the keys ran out, 1 when just the screen file failed, else 0.
int run_with_keys(const ProgramInfo& program, const SessionOptions& line, const std::function<void(App&)>& body) {
  const std::string& path = *line.keys;
  // Named as a compiler names a place, so that an editor finds it.
  const std::string file = path == "-" ? "(standard input)" : pc::visible_text(path);
  const pc::Result<std::string> text = pc::read_key_file(path);
  if (!text) {
    std::fprintf(stderr, "%s: cannot be read: %s\n", file.c_str(), text.failure().why.c_str());
    return kExitNotStarted;
  }
  // The whole text is parsed before the machine exists, so a mistake in the last line of the file
  // ends here with none of the program run.
  pc::Result<std::vector<pc::FileKey>, pc::KeyFileError> keys = pc::parse_key_file(*text);
  if (!keys) {
    std::fprintf(stderr, "%s: %s\n", place(file, keys.failure().place).c_str(), keys.failure().reason.c_str());
    return kExitNotStarted;
  }

  pc::KeysMachine machine(pc::Settings::from_environment(), std::move(*keys));
  run_and_tell(program, machine, body);
  int status = 0;
  if (machine.ran_out_at()) {
    tell(program, "the keys ran out at: " + *machine.ran_out_at());
    status = kExitKeysRanOut;
  }
  for (const std::string& cut : machine.cut_files()) tell(program, cut);
  // Keys left over are told but leave the status as it is.
  if (machine.keys_left() > 0) {
    tell(program, "the program ended before " + std::to_string(machine.keys_left()) + " of the keys, from " +
                      place(file, machine.next_key_place()));
  }
  // The screen is written after status 3 too, but a failed write turns only 0 into 1: when the
  // keys ran out, 3 stays.
  if (line.screen && !write_screen(program, machine, *line.screen) && status == 0) status = kExitNotWritten;
  return status;
}
