#include "launch/run_on_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "applib/app.h"
#include "launch/session_options.h"
#include "launch/session.h"
#include "platform/host_write.h"
#include "platform/settings.h"
#include "platform/terminal/key_recorder.h"
#include "platform/terminal/screen_text.h"
#include "platform/terminal/terminal.h"
#include "platform/visible_text.h"

namespace {

// The comment line a recorded session begins with: the program and when.
std::string record_heading(const ProgramInfo& program) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char when[64];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(program.name) + " session of " + when;
}

}  // namespace

void tell(const ProgramInfo& program, const std::string& why) {
  std::cerr << program.name << ": " << pc::visible_text(why) << "\n";
}

void run_and_tell(const ProgramInfo& program, pc::Machine& machine, const std::function<void(App&)>& body) {
  try {
    std::string note;
    run_program(machine, body, &note);
    // run_program has ended the session: the terminal is back.
    if (!note.empty()) tell(program, note);
  } catch (const std::exception& e) {
    // run_program has ended the session before passing it on.
    tell(program, std::string("the program stopped on an error: ") + e.what());
  } catch (...) {
    tell(program, "the program stopped on an unknown error");
  }
}

bool write_screen(const ProgramInfo& program, const pc::Machine& machine, const std::string& path) {
  const std::string text = pc::screen_text(machine);
  const int fd = path == "-" ? STDOUT_FILENO : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  std::string error = fd < 0 ? pc::errno_text(errno) : "";
  if (fd >= 0) {
    const pc::Written w = pc::write_all(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!w.all()) error = w.error;
    if (fd != STDOUT_FILENO && close(fd) != 0 && error.empty()) error = pc::errno_text(errno);
  }
  if (error.empty()) return true;
  tell(program, "--screen " + (path == "-" ? std::string("-") : path) + ": the screen could not be written: " + error);
  return false;
}

int run_with_terminal(const ProgramInfo& program, const SessionOptions& line, const std::function<void(App&)>& body) {
  std::unique_ptr<pc::KeyRecorder> recorder;
  if (line.record) {
    pc::KeyRecorder::Opened opened = pc::KeyRecorder::open(*line.record, record_heading(program));
    if (!opened.recorder) {
      tell(program, "--record " + *line.record + ": " + opened.error);
      return kExitNotStarted;
    }
    recorder = std::move(opened.recorder);
  }
  const pc::Settings settings = pc::Settings::from_environment();
  std::ostringstream refused;  // its outside words are shown as text already
  std::unique_ptr<pc::TerminalMachine> machine = pc::TerminalMachine::open(settings, refused);
  if (!machine) {
    std::istringstream lines(refused.str());
    for (std::string said; std::getline(lines, said);) std::cerr << program.name << ": " << said << "\n";
    return kExitNotStarted;
  }
  if (const std::optional<std::string> left = machine->wait_for_room()) {
    tell(program, *left);
    return kExitNotStarted;
  }
  if (recorder) machine->watch_keys([&recorder](uint16_t key, bool waited) { recorder->key(key, waited); });
  run_and_tell(program, *machine, body);
  int status = 0;
  if (recorder && !recorder->problem().empty()) {
    tell(program, "--record " + *line.record + ": the keys from then on are not recorded: " + recorder->problem());
    status = kExitNotWritten;
  }
  if (line.screen && !write_screen(program, *machine, *line.screen)) status = kExitNotWritten;
  return status;
}

int run_on_terminal(const ProgramInfo& program, int argc, char** argv, const std::function<void(App&)>& body) {
  // A file size limit is then a write that fails, as on a full disk: the
  // terminal is handed back and the user told.
  signal(SIGXFSZ, SIG_IGN);
  const SessionLine line = read_session_line(program, argc, argv);
  if (line.exit_status) return *line.exit_status;
  if (line.options.keys) return run_with_keys(program, line.options, body);
  return run_with_terminal(program, line.options, body);
}
