// A queue of the system's print server (CUPS), as LPT1=cups:QUEUE names it
// (cups: alone: the user's default queue, found as lp finds it: LPDEST,
// PRINTER, then the server's default).
//
// Each page goes to the queue as a job of its own as soon as its form feed
// has come: the page is what the user waits for. Bytes after the last form
// feed wait for the next one, or for the end. A job is the PCL itself when
// the queue takes PCL (a raw queue, a printer that speaks PCL, or one with
// application/vnd.hp-PCL among its formats); otherwise it is the PDF of the
// sheets the page puts out (platform/paper/), on the queue's default paper
// inside its printer's margins. Each job is named as its caller says, and
// its PDF titled so.
//
// The server is reached through platform/print_server.h, never for long. A
// job that does not reach the queue (no such queue, a server that is gone
// or does not answer, a job refused) is an error whose text names the
// queue and the server's reason; its bytes, and all bytes held since, stay
// here to be handed back for the fallback file: in a scratch file, and
// what that cannot take (a full /tmp) in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/paper/paper_size.h"
#include "platform/print_server.h"

namespace pc {

class PclSheets;
class PdfSheets;

class PrintQueue {
 public:
  // The text of LPT1 that names a queue: "cups:" and the queue, if any.
  static bool names_queue(const std::string& lpt1);
  // The user's default queue, or empty when there is none or the print
  // server cannot be asked: what LPT1 unset prints on before the home file.
  // `why` says why there is none, except when there is no print server at
  // all (nothing answers at its address).
  static std::string default_queue(const KeepWaiting& wait, std::string& why);

  // lpt1: "cups:" or "cups:QUEUE".
  explicit PrintQueue(const std::string& lpt1);
  ~PrintQueue();
  PrintQueue(const PrintQueue&) = delete;
  PrintQueue& operator=(const PrintQueue&) = delete;

  // Finds the queue on the server and what it takes; false, with why,
  // when it cannot be used. `wait` is called while the server does not
  // answer (print_server.h), here and below.
  bool open(const KeepWaiting& wait, std::string& why);
  // Takes printer bytes and sends the pages they end, the last of them in a
  // job named `title`; false, with why, when a job did not reach the queue.
  bool take(const uint8_t* data, size_t n, const std::string& title, const KeepWaiting& wait, std::string& why);
  // The end of the printing: what is left goes as the last job.
  bool end(const std::string& title, const KeepWaiting& wait, std::string& why);
  // Hands back, in pieces, every byte taken that is not in an accepted
  // job, and holds none afterwards.
  void give_back(const std::function<void(const std::vector<uint8_t>&)>& keep);
  // What the user should hear once the program has ended: the jobs sent,
  // a queue that holds them stopped; empty when nothing was sent.
  std::string report();

  const std::string& name() const { return name_; }

 private:
  bool send_pages(bool all, const std::string& title, const KeepWaiting& wait, std::string& why);
  bool send_job(int fd, long length, const std::string& title, const KeepWaiting& wait, std::string& why);
  bool spool(const uint8_t* data, size_t n, std::string& why);
  void close_spool();
  void start_pdf();
  void end_pdf();

  std::string name_;
  std::string format_;        // the document format sent: PCL raw, PCL or PDF
  bool as_pdf_ = false;
  std::string stopped_;       // the queue is stopped: its state message
  Paper paper_;               // the PDF's
  std::string paper_problem_;
  std::string font_problem_;

  // The bytes taken and not yet in an accepted job, with the end of the
  // last page among them: the scratch file's first `spooled_`, then those
  // it could not take.
  int spool_fd_ = -1;
  long spooled_ = 0;
  long page_end_ = 0;
  std::vector<uint8_t> unspooled_;
  // For a queue that takes PDF: the sheets the bytes put out, drawn as
  // they come into the PDF of the next job, in a scratch file of its own.
  std::unique_ptr<PclSheets> sheets_;
  std::unique_ptr<PdfSheets> pdf_;
  int pdf_fd_ = -1;
  long pdf_length_ = 0;
  std::string pdf_problem_;  // set: the PDF's bytes could not all be kept
  bool drew_ = false;

  int jobs_ = 0;
  int first_job_ = 0;
  int last_job_ = 0;
};

}  // namespace pc
