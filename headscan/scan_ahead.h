// The documents a directory scan comes to next, scanned on other
// processors while the program prints the one before. What a block prints
// is decided by its bytes, the scan and the printer line it starts with:
// the program reads each block of its document itself, and while every
// block it reads is the block scanned ahead, it prints what the scan ahead
// printed for it and takes the scan's state after it; from the first block
// that differs, it scans on itself. So the pages are what its own scan
// would print, whatever the files did in between.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "headscan/state.h"
#include "platform/byte_room.h"

struct App;

// One block as it was scanned ahead: where its bytes end in the document,
// where what it printed ends, and the scan after it.
struct BlockAhead {
  uint32_t end;
  uint32_t printed_end;
  HeadingScan scan;
  uint8_t printer_line;
  uint32_t carried_at;  // where its carry area's bytes (scan.carried) are in `carried`
};

struct DocumentAhead {
  uint8_t printer_line = 0;  // at its start
  size_t touched = 0;        // the most its buffers have held
  size_t counted = 0;        // what the scan ahead counts of it
  pc::ByteRoom bytes;
  pc::ByteRoom printed;
  std::vector<uint8_t> carried;
  std::vector<BlockAhead> blocks;
};

class ScanAhead {
 public:
  // A document of less than two blocks is the program's own to scan: the
  // hand-over from a thread would cost about what the scan ahead saves,
  // and the memory it holds would not.
  static constexpr off_t kLeast = 2 * off_t{kScanBlockSize};

  // Documents in blocks of the program's, each begun on the printer line
  // `line`; `workers` threads scan the entries given (add_entries) that
  // are plain files of kLeast bytes and more, a few ahead of the program.
  ScanAhead(const Headscan& hs, uint8_t line, int workers);
  ~ScanAhead();  // the scans under way stop at their next block
  ScanAhead(const ScanAhead&) = delete;
  ScanAhead& operator=(const ScanAhead&) = delete;

  // The processors it may take beside the program's: none on a machine of
  // fewer than three.
  static int workers_here();
  // Whether a thread could be started: without one, it is of no use.
  bool running() const { return !threads_.empty(); }
  // The host paths of the entries the directory search comes to next, in
  // its order, each given once, after those given before. It wants more
  // while it holds few: a few hundred at a time, however large the
  // directory.
  void add_entries(const std::vector<std::string>& paths);
  bool wants_entries() const { return few_entries_; }
  // The scan of the entry `name`, waited for; those before it are dropped
  // (one the threads have not come to is the next they take up). Nothing
  // when it is not among the next entries, or could not be read as a
  // plain file of kLeast bytes.
  std::unique_ptr<DocumentAhead> take(const std::string& name);
  // A document taken, once printed: its room is used again for the next.
  void give_back(std::unique_ptr<DocumentAhead> doc);
  // Block `index` of a document scanned ahead, when its bytes are the
  // `length` bytes read (and, for the first, the printer stands on the
  // line it began on): what it printed is printed, and the scan after it
  // taken over. False otherwise: the program scans on itself.
  static bool print_block(App& app, Headscan& hs, const DocumentAhead& doc, size_t index, const uint8_t* block,
                          uint16_t length);

 private:
  struct Job {
    std::string path;
    std::string name;
    bool started = false;
    bool done = false;
    std::unique_ptr<DocumentAhead> doc;  // once done: nothing when it was not scanned
  };
  void work();
  std::unique_ptr<DocumentAhead> taken(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job);
  void drop_jobs(std::deque<std::shared_ptr<Job>>::iterator from, std::deque<std::shared_ptr<Job>>::iterator to);

  uint16_t block_size_;
  uint16_t carry_room_;
  uint8_t line_;
  size_t most_held_;  // documents held at once, ahead and the program's: what they hold is bounded
  struct Entry {
    std::string path;
    std::string name;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> entries_;  // the threads look at the first next
  std::atomic<bool> few_entries_{true};
  std::deque<std::shared_ptr<Job>> jobs_;  // those scanned or under way, in order
  size_t held_ = 0;                        // taken by the program, not yet given back
  size_t allocated_ = 0;                   // what every document made has used
  std::vector<std::unique_ptr<DocumentAhead>> spare_;  // their room kept for the next
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
};
