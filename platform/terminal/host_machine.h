// What the machines users run share, on the terminal and without one: the
// drives of the settings, the date of the host's clock, LPT1 (see
// printer_port.h) with its pages sent before every key wait, and the
// ending signals the process's guard notes (tty_guard.h), which end the
// program at its next key wait, sign of life or printed run, through its
// one way out. Where keys come from and how the screen is shown is each
// machine's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/pc.h"
#include "platform/printer_port.h"
#include "platform/settings.h"

namespace pc {

class HostMachine : public Machine {
 public:
  // The printer finishes (and says what the user must know) before a
  // signal that ended the program takes its course.
  ~HostMachine() override;

  DosDate dos_get_date() override;
  uint8_t printer_status() override;
  void printer_byte(uint8_t c) override;
  void printer_bytes(const uint8_t* bytes, size_t n) override;
  // A printer without a busy line lends the room of the port's pending
  // bytes; one with a busy line gathers in the machine's and sends each
  // byte after its status.
  std::span<uint8_t> printer_room(size_t want) override;
  void printer_gathered(size_t n) override;
  void printer_page_for(std::string_view document) override;

 protected:
  explicit HostMachine(const Settings& settings);

  PrinterPort& printer() { return *printer_; }
  // While the destination takes no more, the printer waits here; it gives
  // up the page once an ending signal has come. A machine that shows the
  // screen meanwhile sets its own and puts this one back before it goes.
  void wait_for_printer_plainly();
  // Before the program waits for a key: a noted signal ends it, and the
  // pages so far go out.
  void before_key_wait();
  // A signal that ends the program has come: it ends here, unless the
  // session is over.
  void end_if_signalled();
  // Ends the session once; false when it was over already. The pages of a
  // program ended by a signal are given up.
  bool close_session();
  // A run has been put: now and then a sign of life.
  void count_printed(size_t n);
  bool session_over() const { return over_; }

 private:
  std::unique_ptr<PrinterPort> printer_;
  bool over_ = false;
  int polls_unclocked_ = 0;      // printer polls since the last sign of life
  size_t printed_unclocked_ = 0;  // bytes printed in runs since then
};

}  // namespace pc
