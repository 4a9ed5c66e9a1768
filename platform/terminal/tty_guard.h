// The process's hold on its terminal as the signal handlers see it.
//
// A signal can end or stop the program at any moment; the terminal must not
// be left in the program's modes. The handlers can only use what was put
// aside for them beforehand, so this is process-wide state: one process has
// one controlling terminal.
//   SIGTERM, SIGHUP, SIGINT: while the program holds the terminal, the
//     signal is noted (ending_signal()) and a wake-up sent; the program ends
//     at its next key wait or sign of life through its one way out, so that
//     the printer is finished and the terminal handed back, and then by the
//     signal (end_by_signal()). A second one takes effect at once.
//   SIGQUIT, and any ending signal while the terminal is not held: the
//     terminal is handed back, then the signal takes its previous course
//     (by default the process ends by it).
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: the same, for a crash.
//   SIGTSTP: the terminal is handed back, the process stops; on SIGCONT the
//     program's modes return and the screen is redrawn.
//   SIGWINCH: the screen is redrawn for the new size.
// Redraws are asked for by one byte on the wake pipe: kWakeResize or
// kWakeContinue.
#pragma once

#include <termios.h>

#include <string_view>

namespace pc::tty {

constexpr char kWakeResize = 'W';
constexpr char kWakeContinue = 'C';
constexpr char kWakeEnd = 'E';

// Installs the handlers (signals the process ignores stay ignored).
// Nothing is restored by them until activate().
void install(int wake_fd);
// From now on a signal restores: restore_output written to out_fd, then
// shell_modes set on in_fd; program_modes are set again after a stop. A
// session without a terminal gives -1 for both: only the ending signals'
// deferral is left.
void activate(int in_fd, int out_fd, const termios& shell_modes, const termios& program_modes,
              std::string_view restore_output);
// The program hands the terminal back itself: the handlers restore nothing
// more and the previous dispositions return.
void uninstall();
// The ending signal noted while the program held the terminal; 0: none.
int ending_signal();
// After the program's end: the noted signal takes its previous course.
void end_by_signal();

}  // namespace pc::tty
