// A queue of the system's print server (CUPS), as LPT1=cups:QUEUE names it
// (choose.h finds the user's default queue for cups: and LPT1 unset).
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
// The server is reached through print_server.h, never for long; libcups is
// loaded at the first request, cairo and fontconfig when the queue takes
// PDF. A job that does not reach the queue (no such queue, a server that
// is gone or does not answer, a job refused, a library that cannot be
// loaded) is a failure that names the queue and the reason; its bytes, and
// all bytes held since, stay here to be given back for the fallback file:
// in a scratch file, and what that cannot take (a full /tmp) in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paper/paper_libraries.h"
#include "platform/paper/paper_size.h"
#include "platform/printer/destination.h"

namespace pc {

class PclSheets;
class PdfSheets;

// A job's name: the program's and its document's, with the page when the
// document went on past a form feed ("headscan: REPORT.TXT, page 2"); a
// page of no document by its number in the run ("headscan: page 3").
std::string job_name(std::string_view program, std::string_view document, size_t document_page, size_t page);

class QueueDestination : public Destination {
 public:
  // name: as print_queue_name() gives it.
  explicit QueueDestination(std::string name);
  ~QueueDestination() override;

  std::string name() const override { return "the print queue " + name_; }
  // Finds the queue on the server and what it takes.
  Done open(const KeepWaiting& wait) override;
  // Takes printer bytes and sends the pages they end, the last of them in
  // a job named `title`.
  Taken take(const uint8_t* data, size_t n, const std::string& title, const KeepWaiting& wait) override;
  // What is left goes as the last job.
  Done end(const std::string& title, const KeepWaiting& wait) override;
  Unkept give_back(const Keep& keep) override;
  // The jobs sent ("6 pages to the print queue RAW (jobs 11 to 16)"), a
  // queue that holds them stopped, the paper and font of its PDFs.
  std::vector<std::string> report() override;
  bool counts_pages() const override { return true; }

 private:
  Done send_pages(bool all, const std::string& title, const KeepWaiting& wait);
  Done send_job(int fd, long length, const std::string& title, const KeepWaiting& wait);
  Done spool(const uint8_t* data, size_t n);
  void close_spool();
  void start_pdf();
  void end_pdf();

  std::string name_;
  const char* format_ = nullptr;  // the document format sent: PCL raw, PCL or PDF
  bool as_pdf_ = false;
  bool failed_ = false;
  std::string stopped_;  // the queue is stopped: its state message
  const Drawing* drawing_ = nullptr;
  Paper paper_;  // the PDF's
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
