#include "headscan/scan_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "applib/app.h"
#include "headscan/heading_visitor.h"
#include "platform/printer_only_machine.h"
#include "platform/quiet_thread.h"

namespace {

// A longer document is left to the program: the scan ahead holds it whole,
// with what it prints.
constexpr off_t kLongestAhead = off_t{2} << 20;
constexpr int kMostWorkers = 3;
// How far past where the threads are the program looks for its document.
constexpr size_t kEntriesLookedFor = 64;
// Below this many entries held, the program is asked for more.
constexpr size_t kFewEntries = 128;
// The memory the documents held at once have used, beyond which the
// threads make no new one (a document of 1 MB that is all headings uses
// 2.3 MB; the room reserved beyond what is used is never touched).
constexpr size_t kMostRoomAhead = size_t{7} << 20;
constexpr size_t kRoomGuessed = kMostRoomAhead / 3;

// A thread's own machine, printing into memory, and its own scan.
struct Worker {
  pc::PrinterOnlyMachine machine;
  App app{machine};
  Headscan hs;
  std::unique_ptr<uint8_t[]> carry_area;
  Worker(uint16_t block_size, uint16_t carry_room) : carry_area(std::make_unique_for_overwrite<uint8_t[]>(carry_room)) {
    hs.carry_area = carry_area.get();
    hs.carry_room = carry_room;
    hs.block_size = block_size;
  }
};

// The document read whole and scanned block by block, as the program
// would scan it from its first block on its own machine, printing into
// memory.
bool scan_document(Worker& w, const std::string& path, uint8_t line, const std::atomic<bool>& stopping,
                   DocumentAhead& doc) {
  // Most entries of a directory of small documents are passed over here,
  // without an open.
  struct stat named {};
  if (stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_size < ScanAhead::kLeast) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < ScanAhead::kLeast || st.st_size > kLongestAhead) {
    ::close(fd);
    return false;
  }
  doc.printer_line = line;
  doc.printed.resize(0);
  doc.carried.clear();
  doc.blocks.clear();
  const auto size = static_cast<size_t>(st.st_size);
  doc.bytes.reserve(size);
  // What a document that is all headings prints, at once: its room grown
  // step by step would leave the steps behind in the heap.
  doc.printed.reserve(size + size / 4 + (size_t{64} << 10));
  size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, doc.bytes.data() + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  doc.bytes.resize(got);

  w.machine.print_into(doc.printed);
  Headscan& hs = w.hs;
  hs.scan = HeadingScan{};
  w.app.output.printer_line = line;
  // As a pass in blocks: an empty document is one empty block.
  size_t at = 0;
  do {
    if (stopping) return false;
    const auto length = static_cast<uint16_t>(std::min<size_t>(hs.block_size, got - at));
    heading_visitor(w.app, hs, doc.bytes.data() + at, length);
    at += length;
    doc.blocks.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(doc.printed.size()), hs.scan,
                          w.app.output.printer_line, static_cast<uint32_t>(doc.carried.size())});
    doc.carried.insert(doc.carried.end(), hs.carry_area, hs.carry_area + hs.scan.carried);
  } while (at < got);
  return true;
}

}  // namespace

int ScanAhead::workers_here() {
  const int n = static_cast<int>(std::thread::hardware_concurrency());
  return n < 3 ? 0 : std::min(kMostWorkers, n - 1);
}

ScanAhead::ScanAhead(const Headscan& hs, uint8_t line, int workers)
    : block_size_(hs.block_size), carry_room_(hs.carry_room), line_(line), most_held_(workers + 1) {
  // Threads the system will not give (a limit on processes, no memory)
  // are done without; with none, nothing is scanned ahead.
  threads_.reserve(static_cast<size_t>(workers));
  try {
    for (int i = 0; i < workers; ++i) threads_.push_back(pc::quiet_thread([this] { work(); }));
  } catch (const std::system_error&) {
  }
}

ScanAhead::~ScanAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

// Jobs passed over: the room of those scanned is kept for others; one
// under way finishes unseen, and its room is kept then.
void ScanAhead::drop_jobs(std::deque<std::shared_ptr<Job>>::iterator from,
                          std::deque<std::shared_ptr<Job>>::iterator to) {
  for (auto j = from; j != to; ++j)
    if ((*j)->doc) spare_.push_back(std::move((*j)->doc));
  jobs_.erase(from, to);
}

std::unique_ptr<DocumentAhead> ScanAhead::take(const std::string& name) {
  std::unique_lock lock(mutex_);
  const auto named = [&](const auto& j) { return j->name == name; };
  const auto it = std::find_if(jobs_.begin(), jobs_.end(), named);
  if (it == jobs_.end()) {
    // Not come to yet: it is the next the threads take up, and those
    // before it are passed over.
    const auto end = entries_.begin() + static_cast<long>(std::min(entries_.size(), kEntriesLookedFor));
    const auto at = std::find_if(entries_.begin(), end, [&](const Entry& e) { return e.name == name; });
    if (at == end) return nullptr;
    auto job = std::make_shared<Job>();
    job->path = at->path;
    job->name = name;
    entries_.erase(entries_.begin(), at + 1);
    few_entries_ = entries_.size() < kFewEntries;
    drop_jobs(jobs_.begin(), jobs_.end());
    jobs_.push_back(job);
    changed_.notify_all();
    return taken(lock, job);
  }
  const std::shared_ptr<Job> job = *it;
  drop_jobs(jobs_.begin(), it);
  return taken(lock, job);
}

// The job the program takes, once done: out of the jobs, into its hands.
std::unique_ptr<DocumentAhead> ScanAhead::taken(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Job>& job) {
  changed_.wait(lock, [&] { return job->done; });
  const auto still = std::find(jobs_.begin(), jobs_.end(), job);
  if (still != jobs_.end()) jobs_.erase(still);
  held_ += job->doc != nullptr;
  changed_.notify_all();  // room for another
  return std::move(job->doc);
}

void ScanAhead::add_entries(const std::vector<std::string>& paths) {
  {
    std::lock_guard lock(mutex_);
    for (const std::string& path : paths) entries_.push_back({path, path.substr(path.rfind('/') + 1)});
    few_entries_ = entries_.size() < kFewEntries;
  }
  changed_.notify_all();
}

void ScanAhead::give_back(std::unique_ptr<DocumentAhead> doc) {
  if (!doc) return;
  {
    std::lock_guard lock(mutex_);
    --held_;
    spare_.push_back(std::move(doc));
  }
  changed_.notify_all();  // room for another
}

void ScanAhead::work() {
  Worker w(block_size_, carry_room_);
  for (;;) {
    std::shared_ptr<Job> job;
    std::unique_ptr<DocumentAhead> doc;
    {
      std::unique_lock lock(mutex_);
      // The one the program waits for first, else the next entry, while
      // the documents held and their room stay within bounds.
      const auto waited = [&] {
        return std::find_if(jobs_.begin(), jobs_.end(), [](const auto& j) { return !j->started; });
      };
      const auto room_for_more = [&] {
        return jobs_.size() + held_ < most_held_ && !entries_.empty() &&
               (!spare_.empty() || allocated_ + kRoomGuessed <= kMostRoomAhead);
      };
      changed_.wait(lock, [&] { return stopping_ || waited() != jobs_.end() || room_for_more(); });
      if (stopping_) return;
      if (const auto first = waited(); first != jobs_.end()) {
        job = *first;
      } else {
        job = std::make_shared<Job>();
        job->path = std::move(entries_.front().path);
        job->name = std::move(entries_.front().name);
        entries_.pop_front();
        few_entries_ = entries_.size() < kFewEntries;
        jobs_.push_back(job);
      }
      job->started = true;
      if (!spare_.empty()) {
        doc = std::move(spare_.back());
        spare_.pop_back();
      } else {
        // What it will hold counted before it is known, so that threads
        // starting at once stay within bounds too.
        doc = std::make_unique<DocumentAhead>();
        doc->counted = kRoomGuessed;
        allocated_ += kRoomGuessed;
      }
    }
    bool scanned = false;
    try {
      scanned = scan_document(w, job->path, line_, stopping_, *doc);
    } catch (...) {
      // Out of memory, say: the program scans the document itself.
    }
    {
      std::lock_guard lock(mutex_);
      doc->touched = std::max(doc->touched, doc->bytes.size() + doc->printed.size());
      allocated_ += doc->touched - doc->counted;
      doc->counted = doc->touched;
      const auto at = std::find(jobs_.begin(), jobs_.end(), job);
      if (scanned && at != jobs_.end()) {
        job->doc = std::move(doc);
      } else {
        // Not scanned, or passed over meanwhile: out of the count of those
        // held, and another entry is looked at instead.
        spare_.push_back(std::move(doc));
        if (at != jobs_.end()) jobs_.erase(at);
      }
      job->done = true;
    }
    changed_.notify_all();
  }
}

bool ScanAhead::print_block(App& app, Headscan& hs, const DocumentAhead& doc, size_t index, const uint8_t* block,
                            uint16_t length) {
  if (index >= doc.blocks.size() || (index == 0 && app.output.printer_line != doc.printer_line)) return false;
  const BlockAhead& b = doc.blocks[index];
  const uint32_t start = index > 0 ? doc.blocks[index - 1].end : 0;
  const uint32_t printed_start = index > 0 ? doc.blocks[index - 1].printed_end : 0;
  if (b.end - start != length || (length > 0 && std::memcmp(doc.bytes.data() + start, block, length) != 0))
    return false;
  if (b.printed_end > printed_start) printer_put_bytes(app, doc.printed.data() + printed_start, b.printed_end - printed_start);
  hs.scan = b.scan;
  app.output.printer_line = b.printer_line;
  if (b.scan.carried > 0) std::memcpy(hs.carry_area, doc.carried.data() + b.carried_at, b.scan.carried);
  return true;
}
