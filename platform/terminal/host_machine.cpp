#include "platform/terminal/host_machine.h"

#include <cstring>
#include <ctime>
#include <string>

#include "platform/terminal/tty_guard.h"

namespace pc {
namespace {

// Long printing still gives signs of life; for a ready printer only every
// so many characters, since a machine may read the clock at each one, and a
// reading costs more than the character.
constexpr int kPollsPerSignOfLife = 256;
constexpr size_t kRunBytesPerSignOfLife = 16 * 1024;

}  // namespace

HostMachine::HostMachine(const Settings& settings)
    : Machine(settings.drives), printer_(std::make_unique<PrinterPort>(settings.lpt1)) {
  wait_for_printer_plainly();
}

HostMachine::~HostMachine() {
  wait_for_printer_plainly();
  printer_.reset();
  tty::end_by_signal();
}

void HostMachine::wait_for_printer_plainly() {
  printer_->on_wait([] { return tty::ending_signal() == 0; });
}

DosDate HostMachine::dos_get_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DosDate d;
  int year = local.tm_year + 1900;
  if (year < 1980) year = 1980;  // the DOS clock's range
  if (year > 2099) year = 2099;
  d.year = static_cast<uint16_t>(year);
  d.month = static_cast<uint8_t>(local.tm_mon + 1);
  d.day = static_cast<uint8_t>(local.tm_mday);
  d.weekday = static_cast<uint8_t>(local.tm_wday);
  return d;
}

uint8_t HostMachine::printer_status() {
  end_if_signalled();
  const uint8_t status = printer_->status();
  if (!(status & kPrinterNotBusy) || ++polls_unclocked_ >= kPollsPerSignOfLife) {
    polls_unclocked_ = 0;
    show_progress();
  }
  return status;
}

void HostMachine::printer_byte(uint8_t c) {
  printer_->put(c);
  end_if_signalled();  // a signal may have cut the page short
}

void HostMachine::printer_bytes(const uint8_t* bytes, size_t n) {
  end_if_signalled();
  if (printer_->has_busy_line()) {
    Machine::printer_bytes(bytes, n);  // its status before each byte
    return;
  }
  printer_->put_run(bytes, n);
  count_printed(n);
  end_if_signalled();  // a signal may have cut the run short
}

std::span<uint8_t> HostMachine::printer_room(size_t want) {
  if (printer_->has_busy_line()) return Machine::printer_room(want);
  return printer_->room(want);
}

void HostMachine::printer_gathered(size_t n) {
  if (n == 0) return;
  end_if_signalled();
  if (printer_->has_busy_line()) {
    Machine::printer_gathered(n);  // its status before each byte
    return;
  }
  printer_->put_gathered(n);
  count_printed(n);
  end_if_signalled();  // a signal may have cut the run short
}

void HostMachine::count_printed(size_t n) {
  printed_unclocked_ += n;
  if (printed_unclocked_ >= kRunBytesPerSignOfLife) {
    printed_unclocked_ = 0;
    show_progress();
  }
}

void HostMachine::printer_page_for(std::string_view document) { printer_->name_page(document); }

void HostMachine::before_key_wait() {
  end_if_signalled();
  printer_->flush();
}

void HostMachine::end_if_signalled() {
  if (tty::ending_signal() != 0 && !over_) dos_end_program(0);
}

bool HostMachine::close_session() {
  if (over_) return false;
  over_ = true;
  // The pages pending are sent when the printer finishes, once the terminal
  // is back: a destination that keeps the program waiting then says so.
  // Those of a program ended by a signal are not sent at all.
  if (const int sig = tty::ending_signal(); sig != 0) {
    printer_->abandon("the program was ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")");
  }
  return true;
}

}  // namespace pc
