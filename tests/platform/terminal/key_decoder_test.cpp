// Terminal bytes to BIOS keystrokes: each key, key boundaries in a
// stream, and the wait after Esc.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Terminal input as it arrives: each chunk comes at once, and between two
// chunks lies a pause longer than any Esc delay.
struct FakeInput {
  std::vector<std::string> chunks;
  size_t chunk = 0;
  size_t pos = 0;
  std::vector<int> timeouts;  // every wait the decoder asked for

  int read(int timeout_ms) {
    timeouts.push_back(timeout_ms);
    while (chunk < chunks.size() && pos == chunks[chunk].size()) {
      if (timeout_ms >= 0) return -1;  // the pause: nothing comes in time
      ++chunk;
      pos = 0;
    }
    if (chunk == chunks.size()) return -1;
    return static_cast<unsigned char>(chunks[chunk][pos++]);
  }
  bool done() const {
    return chunk == chunks.size() || (chunk + 1 == chunks.size() && pos == chunks[chunk].size());
  }
};

std::vector<uint16_t> decode_all(std::vector<std::string> chunks, int esc_delay = 25,
                                 std::vector<int>* timeouts = nullptr) {
  FakeInput in;
  in.chunks = std::move(chunks);
  pc::KeyDecoder decoder(esc_delay);
  const pc::ByteReader read = [&in](int t) { return in.read(t); };
  std::vector<uint16_t> keys;
  for (int guard = 0; guard < 100 && (!in.done() || decoder.pending()); ++guard) keys.push_back(decoder.next(read));
  if (timeouts) *timeouts = in.timeouts;
  return keys;
}

struct OneKey {
  const char* bytes;
  uint16_t key;
};

// One key per entry, sent as one chunk, as a terminal sends it.
const OneKey kSingleKeys[] = {
    // Characters, with the scan code of the key that types them.
    {"y", 0x1579}, {"Y", 0x1559}, {"a", 0x1E61}, {"1", 0x0231}, {" ", 0x3920},
    {"~", 0x297E}, {"{", 0x1A7B}, {"\"", 0x2822}, {"?", 0x353F},
    // Keys with a control code of their own; Backspace both ways.
    {"\r", 0x1C0D}, {"\x7f", 0x0E08}, {"\x08", 0x0E08}, {"\t", 0x0F09},
    // Ctrl+letter: the control code with the letter's scan code.
    {"\x01", 0x1E01}, {"\x11", 0x1011}, {"\x1a", 0x2C1A}, {"\x0a", 0x240A},
    // Alt+key: Esc before the key; the digit row has codes of its own.
    {"\x1bx", 0x2D00}, {"\x1bX", 0x2D00}, {"\x1b" "1", 0x7800}, {"\x1b" "9", 0x8000},
    {"\x1b" "0", 0x8100}, {"\x1b-", 0x8200},
    // Shifted, the same key: Alt-! is Alt-1 and Alt-+ is Alt-=, as on a PC.
    {"\x1b!", 0x7800}, {"\x1b)", 0x8100}, {"\x1b_", 0x8200}, {"\x1b+", 0x8300}, {"\x1b{", 0x1A00},
    // Cursor keys: CSI (normal mode) and SS3 (application mode).
    {"\x1b[A", 0x4800}, {"\x1b[B", 0x5000}, {"\x1b[D", 0x4B00}, {"\x1b[C", 0x4D00},
    {"\x1bOA", 0x4800}, {"\x1bOB", 0x5000}, {"\x1bOD", 0x4B00}, {"\x1bOC", 0x4D00},
    {"\x1b[H", 0x4700}, {"\x1b[F", 0x4F00}, {"\x1bOH", 0x4700}, {"\x1bOF", 0x4F00},
    // Editing keys: xterm, tmux and the Linux console.
    {"\x1b[1~", 0x4700}, {"\x1b[4~", 0x4F00}, {"\x1b[7~", 0x4700}, {"\x1b[8~", 0x4F00},
    {"\x1b[2~", 0x5200}, {"\x1b[3~", 0x5300}, {"\x1b[5~", 0x4900}, {"\x1b[6~", 0x5100},
    // Function keys: SS3 F1-F4, rxvt F1-F4, Linux console F1-F5, CSI n ~.
    {"\x1bOP", 0x3B00}, {"\x1bOQ", 0x3C00}, {"\x1bOR", 0x3D00}, {"\x1bOS", 0x3E00},
    {"\x1b[11~", 0x3B00}, {"\x1b[14~", 0x3E00},
    {"\x1b[[A", 0x3B00}, {"\x1b[[B", 0x3C00}, {"\x1b[[E", 0x3F00},
    {"\x1b[15~", 0x3F00}, {"\x1b[17~", 0x4000}, {"\x1b[18~", 0x4100}, {"\x1b[19~", 0x4200},
    {"\x1b[20~", 0x4300}, {"\x1b[21~", 0x4400}, {"\x1b[23~", 0x8500}, {"\x1b[24~", 0x8600},
    // Modifiers: cursor keys plain, function keys in the BIOS's shifted rows.
    {"\x1b[1;5A", 0x4800}, {"\x1b[1;2D", 0x4B00}, {"\x1b[3;5~", 0x5300},
    {"\x1b[1;2P", 0x5400}, {"\x1b[15;5~", 0x6200}, {"\x1b[21;3~", 0x7100},
    {"\x1b[24;2~", 0x8800}, {"\x1bO2P", 0x5400},
    {"\x1b[Z", 0x0F00}, {"\x1bOM", 0x1C0D}, {"\x1bOq", 0x4F31},
    // Characters of the PC's set beyond ASCII, typed as UTF-8.
    {"\xc3\xa9", 0x0082}, {"\xc3\xbc", 0x0081}, {"\xc2\xa3", 0x009C}, {"\xe2\x96\x91", 0x00B0},
    // Input that is no PC key is consumed and gives 0.
    {"\xe2\x82\xac", 0}, {"\x1b[99~", 0}, {"\x1b[M", 0}, {"\x80", 0}, {"\xff", 0},
};

TEST(KeyDecoder, TurnsEachTerminalKeyIntoItsBiosKeystroke) {
  for (const OneKey& k : kSingleKeys) {
    EXPECT_EQ(decode_all({k.bytes}), std::vector<uint16_t>{k.key})
        << "bytes \"" << testing::PrintToString(std::string(k.bytes)) << "\"";
  }
}

struct Stream {
  const char* name;
  std::vector<std::string> chunks;
  std::vector<uint16_t> keys;
};

TEST(KeyDecoder, FindsKeyBoundariesInAStream) {
  const Stream kStreams[] = {
      {"keys arriving together", {"\x1b[A\x1b[Bx\x1bOP\r"}, {0x4800, 0x5000, 0x2D78, 0x3B00, 0x1C0D}},
      {"a lone Esc, told by the pause after it", {"\x1b", "a"}, {0x011B, 0x1E61}},
      {"two Esc keys at once", {"\x1b\x1b"}, {0x011B, 0x011B}},
      {"Esc then a control key at once", {"\x1b\x01"}, {0x011B, 0x1E01}},
      {"Esc [ alone is Alt-[", {"\x1b["}, {0x1A00}},
      {"Esc O alone is Alt-O", {"\x1bO"}, {0x1800}},
      {"a sequence cut off by a pause is dropped", {"\x1b[1;", "b"}, {0, 0x3062}},
      {"a broken UTF-8 character gives back the byte after it", {"\xc3" "a"}, {0, 0x1E61}},
      {"a stray byte inside a sequence ends it", {"\x1b[1\x01"}, {0}},
  };
  for (const Stream& s : kStreams) EXPECT_EQ(decode_all(s.chunks), s.keys) << s.name;
}

TEST(KeyDecoder, WaitsTheEscDelayAfterEscAndNeverMoreThan50ms) {
  std::vector<int> timeouts;
  EXPECT_EQ(decode_all({"\x1b"}, 25, &timeouts), std::vector<uint16_t>{0x011B});
  EXPECT_EQ(timeouts, (std::vector<int>{-1, 25}));  // the key wait, then the Esc delay

  // The curses default of a full second would make Esc feel stuck.
  EXPECT_EQ(decode_all({"\x1b"}, 1000, &timeouts), std::vector<uint16_t>{0x011B});
  EXPECT_EQ(timeouts.back(), pc::kMaxEscDelayMs);
  EXPECT_EQ(decode_all({"\x1b"}, 0, &timeouts), std::vector<uint16_t>{0x011B});
  EXPECT_EQ(timeouts.back(), 0);

  // Within a sequence no wait is longer either.
  decode_all({"\x1b[15;5~"}, 1000, &timeouts);
  for (size_t i = 1; i < timeouts.size(); ++i) EXPECT_LE(timeouts[i], pc::kMaxEscDelayMs);
}

TEST(KeyDecoder, GivesEveryPrintableAsciiCharacterItsScanCode) {
  for (int c = 0x20; c < 0x7F; ++c) {
    const uint16_t key = decode_all({std::string(1, static_cast<char>(c))}).at(0);
    EXPECT_EQ(key & 0xFF, c);
    EXPECT_NE(key >> 8, 0) << "character " << c;
  }
}

}  // namespace
