// Test-only program for the print server tests: the printer port as the
// terminal machine holds it, with LPT1 from the environment, driven from
// the command line.
//   lpt1_probe ARG...
// Each FILE argument is printed byte by byte and then flushed, as before a
// key wait; "--wait PATH" waits (at most a minute) until PATH exists, so
// that a test can stop the print server between two pages; "--name DOC"
// says that the page printed next is the document DOC's. At the end the
// port finishes, and what it says is written on standard output.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/printer_port.h"
#include "platform/settings.h"

int main(int argc, char** argv) {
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
