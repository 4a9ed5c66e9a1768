/*
 * Runs a program's body on the terminal, or hands it to the run with keys from a file, and makes
 * the exit status. What can be refused is tried before the body starts, and ends with
 * kExitNotStarted. Once the body has run, its errors are only told on standard error; just a
 * record or screen file that could not be written changes the status. The screen is read from the
 * machine after the run, so the machine has to live until then.
 */
#include "launch/run_on_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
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

// The reason may hold file names or system text, so it goes through visible_text before it reaches
// the terminal.
void tell(const ProgramInfo& program, const std::string& why) {
  std::cerr << program.name << ": " << pc::visible_text(why) << "\n";
}

// No exception from the body gets past here, and nothing is returned: the caller goes on to check
// the record and write the screen however the run ended.
void run_and_tell(const ProgramInfo& program, pc::Machine& machine, const std::function<void(App&)>& body) {
  try {
    const Ended ended = run_program(machine, body);
    // run_program has ended the session: the terminal is back.
    if (!ended.note.empty()) tell(program, ended.note);
  } catch (const std::exception& e) {
    // run_program has ended the session before passing it on.
    tell(program, std::string("the program stopped on an error: ") + e.what());
  } catch (...) {
    tell(program, "the program stopped on an unknown error");
  }
}

bool write_screen(const ProgramInfo& program, const pc::Machine& machine, const std::string& path) {
  const std::string text = pc::screen_text(machine);
  // An existing file is emptied at once. O_NOCTTY keeps a terminal device named as the file from
  // becoming the controlling terminal.
  const int fd = path == "-" ? STDOUT_FILENO : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  const std::string what = "--screen " + path + ": the screen could not be written";
  pc::Done written = fd < 0 ? pc::Failure::of_errno(what) : pc::Done{};
  if (fd >= 0) {
    const pc::Written w = pc::write_all(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!w.all()) written = pc::Failure{what, w.error};
    // Closing can report a write error that came late. It counts only if nothing failed before, so
    // the first reason is the one told; standard output is left open.
    if (fd != STDOUT_FILENO && close(fd) != 0 && written) written = pc::Failure::of_errno(what);
  }
  if (!written) tell(program, written.failure().text());
  return written.ok();
}

int run_with_terminal(const ProgramInfo& program, const SessionOptions& line, const std::function<void(App&)>& body) {
  // Declared before the machine, so destroyed after it: the key watcher set below refers to this
  // variable.
  std::unique_ptr<pc::KeyRecorder> recorder;
  if (line.record) {
    // Opened before the terminal is taken over, so a file that can't be used is told on an
    // untouched screen.
    pc::Result<std::unique_ptr<pc::KeyRecorder>> opened = pc::KeyRecorder::open(*line.record, record_heading(program));
    if (!opened) {
      tell(program, "--record " + *line.record + ": " + opened.failure().why);
      return kExitNotStarted;
    }
    recorder = std::move(*opened);
  }
  pc::Result<std::unique_ptr<pc::TerminalMachine>> opened = pc::TerminalMachine::open(pc::Settings::from_environment());
  if (!opened) {
    // Its outside words are shown as text already.
    std::cerr << program.name << ": " << opened.failure().text() << "\n";
    return kExitNotStarted;
  }
  pc::TerminalMachine& machine = **opened;
  if (const pc::Done room = machine.wait_for_room(); !room) {
    tell(program, room.failure().text());
    return kExitNotStarted;
  }
  if (recorder) machine.watch_keys([&recorder](uint16_t key, bool waited) { recorder->key(key, waited); });
  run_and_tell(program, machine, body);
  // Stays 0 even when the body ended with an error, which has been told by now.
  int status = 0;
  // A failed write during the session doesn't interrupt it; it is asked for only here, when the
  // message can be read.
  if (recorder && !recorder->recorded()) {
    tell(program, "--record " + *line.record + ": the keys from then on are not recorded: " +
                      recorder->recorded().failure().why);
    status = kExitNotWritten;
  }
  // Tried even when the record failed, since the two files don't depend on each other; either
  // failure gives the same status.
  if (line.screen && !write_screen(program, machine, *line.screen)) status = kExitNotWritten;
  return status;
}

int run_on_terminal(const ProgramInfo& program, int argc, char** argv, const std::function<void(App&)>& body) {
  // A file size limit is then a write that fails, as on a full disk: the
  // terminal is handed back and the user told.
  signal(SIGXFSZ, SIG_IGN);
  const SessionLine line = read_session_line(program, argc, argv);
  // A status set here means there is nothing to run, and it is passed on as the program's own.
  if (line.exit_status) return *line.exit_status;
  // Chosen before any terminal is opened, so a run with --keys doesn't go through the terminal
  // checks.
  if (line.options.keys) return run_with_keys(program, line.options, body);
  return run_with_terminal(program, line.options, body);
}
