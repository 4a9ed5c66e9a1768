// Test-only program for the print server tests: the printer port as the
// terminal machine holds it, with LPT1 from the environment, driven from
// the command line.
//   lpt1_probe ARG...
// Each FILE argument is printed byte by byte and then flushed, as before a
// key wait; "--wait PATH" waits (at most a minute) until PATH exists, so
// that a test can stop the print server between two pages; "--name DOC"
// says that the page printed next is the document DOC's. At the end the
// port finishes, and what it says is written on standard output.
//   lpt1_probe --chosen [LP0]
// Says where LPT1 leads, as the first page decides it (with LP0 as the
// parallel port LPT1 unset tries first, /dev/lp0 when not given): "device
// PATH", "file PATH", "command TEXT", "queue NAME", "home PATH" for the
// home file of LPT1 unset (and ": no print queue was used: WHY" when the
// print server was asked and gave none), or "wrong: WHY".
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/printer/choose.h"
#include "platform/printer_port.h"
#include "platform/settings.h"

namespace {

int say_chosen(const char* lp0) {
  using Kind = pc::PrinterDestination::Kind;
  const pc::Result<pc::PrinterDestination> setting = pc::Settings::from_environment().lpt1;
  const pc::Result<pc::ChosenDestination> chosen =
      setting ? pc::choose_destination(*setting, {}, lp0 ? lp0 : "/dev/lp0") : setting.failure();
  if (!chosen) {
    std::cout << "wrong: " << chosen.failure().text() << "\n";
    return 0;
  }
  const pc::PrinterDestination& to = chosen->to;
  const char* kind = to.kind == Kind::Device    ? "device"
                     : to.kind == Kind::File    ? (chosen->home_default ? "home" : "file")
                     : to.kind == Kind::Command ? "command"
                     : to.kind == Kind::Queue   ? "queue"
                                                : "undecided";
  std::cout << kind << " " << to.target;
  if (!chosen->no_queue.empty()) std::cout << ": no print queue was used: " << chosen->no_queue;
  std::cout << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--chosen") == 0) return say_chosen(argc > 2 ? argv[2] : nullptr);
  pc::PrinterPort port(pc::Settings::from_environment().lpt1);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--wait") == 0 && i + 1 < argc) {
      const char* path = argv[++i];
      for (int tenths = 0; tenths < 600 && access(path, F_OK) != 0; ++tenths) {
        const timespec pause{0, 100'000'000};
        nanosleep(&pause, nullptr);
      }
      continue;
    }
    if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
      port.name_page(argv[++i]);
      continue;
    }
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << "lpt1_probe: cannot read " << argv[i] << "\n";
      return 1;
    }
    for (auto it = std::istreambuf_iterator<char>(in); it != std::istreambuf_iterator<char>(); ++it) {
      port.status();
      port.put(static_cast<uint8_t>(*it));
    }
    port.flush();
  }
  std::cout << port.finish();
  return 0;
}
