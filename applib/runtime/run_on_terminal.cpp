/*
 * Opens a terminal machine from the environment's settings and lends it to run_program, turning
 * any exception that escapes into one line on standard error.
 */
#include "applib/runtime/run_on_terminal.h"

#include <exception>
#include <iostream>
#include <memory>

#include "applib/runtime/runtime.h"
#include "platform/settings.h"
#include "platform/terminal/terminal.h"
#include "platform/visible_text.h"

int run_on_terminal(const std::function<void(App&)>& body) {
  const pc::Settings settings = pc::Settings::from_environment();
  std::unique_ptr<pc::TerminalMachine> machine = pc::TerminalMachine::open(settings, std::cerr);
  if (!machine) return kExitNotStarted;
  try {
    run_program(*machine, body);
  } catch (const std::exception& e) {
    // run_program has handed the terminal back before passing it on.
    std::cerr << "The program stopped on an error: " << pc::visible_text(e.what()) << "\n";
  } catch (...) {
    std::cerr << "The program stopped on an unknown error.\n";
  }
  // A caught error falls through to here as well, so only a terminal that could not be opened
  // gives a nonzero status.
  return 0;
}
