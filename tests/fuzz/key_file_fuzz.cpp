// Arbitrary text as a key file of --keys. Reading it never faults; a text
// it refuses is refused at a place within it; every key of a text it takes
// has a spelling, and the keys written back in the recorder's syntax, a
// line for each line they came from, read the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/key_file.h"
#include "tests/fuzz/check.h"

namespace {

std::vector<uint16_t> keys_of(const std::vector<pc::FileKey>& read) {
  std::vector<uint16_t> keys;
  for (const pc::FileKey& k : read) keys.push_back(k.key);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = pc::parse_key_file(text);
  if (!parsed) {
    int lines = 1;
    for (const char c : text) lines += c == '\n';
    const pc::KeyFilePlace at = parsed.failure().place;
    check(at.line >= 1 && at.line <= lines && at.column >= 1 && static_cast<size_t>(at.column) <= size + 1);
    check(!parsed.failure().reason.empty());
    for (const char c : parsed.failure().reason) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    return 0;
  }
  const std::vector<pc::FileKey>& read = *parsed;
  check(!read.empty());

  std::string again;
  std::vector<uint16_t> line;
  for (size_t i = 0; i < read.size(); ++i) {
    check(pc::key_spelling(read[i].key).has_value());
    if (i > 0 && read[i].place.line != read[i - 1].place.line) {
      again += pc::key_file_line(line) + "\n";
      line.clear();
    }
    line.push_back(read[i].key);
  }
  again += pc::key_file_line(line) + "\n";
  const auto reread = pc::parse_key_file(again);
  check(reread.ok());
  check(keys_of(*reread) == keys_of(read));
  return 0;
}
