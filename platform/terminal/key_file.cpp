/*
 * Turns the text of a key file into 16-bit keystrokes, and keystrokes back into such text. For
 * reading, read_key_file fetches the bytes whole and parse_key_file walks them, taking each item
 * as a quoted text, a byte or a key name and stopping at the first mistake with its place. For
 * writing, a keystroke is tried as a typed character, then by name, then as a byte. Both
 * directions use the same tables of named keys and Ctrl characters, so an edit there changes what
 * is read and what is written.
 */
#include "platform/terminal/key_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/host_write.h"
#include "platform/scan_codes.h"
#include "platform/utf8.h"
#include "platform/visible_text.h"

namespace pc {
namespace {

// A key with a name, and what a PC keyboard gives for it plain, with
// Shift, with Ctrl and with Alt; 0: no such combination.
struct NamedKey {
  const char* name;
  uint16_t plain, shift, ctrl, alt;
};

// Enter shows the columns: plain 0x1C0D, Ctrl 0x1C0A, Alt 0x1C00, and a 0 for Shift, so
// Shift-Enter is refused when read and never written.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x1C0D, 0, 0x1C0A, 0x1C00},      {"Esc", 0x011B, 0, 0, 0x0100},
    {"Tab", 0x0F09, 0x0F00, 0x9400, 0xA500},   {"Backspace", 0x0E08, 0, 0x0E7F, 0x0E00},
    {"Space", 0x3920, 0, 0, 0x3900},           {"Up", 0x4800, 0, 0x8D00, 0x9800},
    {"Down", 0x5000, 0, 0x9100, 0xA000},       {"Left", 0x4B00, 0, 0x7300, 0x9B00},
    {"Right", 0x4D00, 0, 0x7400, 0x9D00},      {"Home", 0x4700, 0, 0x7700, 0x9700},
    {"End", 0x4F00, 0, 0x7500, 0x9F00},        {"PgUp", 0x4900, 0, 0x8400, 0x9900},
    {"PgDn", 0x5100, 0, 0x7600, 0xA100},       {"Ins", 0x5200, 0, 0x9200, 0xA200},
    {"Del", 0x5300, 0, 0x9300, 0xA300},
    {"F1", 0x3B00, 0x5400, 0x5E00, 0x6800},    {"F2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {"F3", 0x3D00, 0x5600, 0x6000, 0x6A00},    {"F4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {"F5", 0x3F00, 0x5800, 0x6200, 0x6C00},    {"F6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {"F7", 0x4100, 0x5A00, 0x6400, 0x6E00},    {"F8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {"F9", 0x4300, 0x5C00, 0x6600, 0x7000},    {"F10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {"F11", 0x8500, 0x8700, 0x8900, 0x8B00},   {"F12", 0x8600, 0x8800, 0x8A00, 0x8C00},
    // The numeric keypad: its digits and signs carry the keypad's scan codes.
    {"Keypad-0", 0x5230, 0, 0, 0}, {"Keypad-1", 0x4F31, 0, 0, 0}, {"Keypad-2", 0x5032, 0, 0, 0},
    {"Keypad-3", 0x5133, 0, 0, 0}, {"Keypad-4", 0x4B34, 0, 0, 0}, {"Keypad-5", 0x4C35, 0, 0, 0},
    {"Keypad-6", 0x4D36, 0, 0, 0}, {"Keypad-7", 0x4737, 0, 0, 0}, {"Keypad-8", 0x4838, 0, 0, 0},
    {"Keypad-9", 0x4939, 0, 0, 0}, {"Keypad-*", 0x372A, 0, 0, 0}, {"Keypad-+", 0x4E2B, 0, 0, 0},
    {"Keypad--", 0x4A2D, 0, 0, 0}, {"Keypad-.", 0x532E, 0, 0, 0}, {"Keypad-/", 0x352F, 0, 0, 0},
};

// Other names people use for the same keys; never written.
struct OtherName {
  const char* name;
  // Must be a name in kNamedKeys: named_key looks it up by calling itself, and an entry that led
  // back to itself would never end.
  const char* key;
};
constexpr OtherName kOtherNames[] = {
    {"RET", "Enter"},       {"Return", "Enter"}, {"Keypad-Enter", "Enter"}, {"Escape", "Esc"},
    {"PageUp", "PgUp"},     {"PageDown", "PgDn"}, {"Insert", "Ins"},         {"Delete", "Del"},
};

// Ctrl with a key that types no letter: the control code with the key's
// scan code. The first name of a keystroke is the one written.
struct CtrlCharacter {
  char c;
  uint16_t key;
};
// Where two characters share a keystroke the earlier entry is written: 0x0300 comes out as Ctrl-2,
// though Ctrl-@ is read as well.
constexpr CtrlCharacter kCtrlCharacters[] = {
    {'[', 0x1A1B}, {'\\', 0x2B1C}, {']', 0x1B1D}, {'2', 0x0300}, {'@', 0x0300},
    {'6', 0x071E}, {'^', 0x071E},  {'-', 0x0C1F}, {'_', 0x0C1F},
};

// The order in which Alt names are written: unshifted keys first.
constexpr std::string_view kAltOrder = "1234567890-=ABCDEFGHIJKLMNOPQRSTUVWXYZ[]\\;',./`";

// Counted in bytes of the item as it stands in the file, before visible_text has worked on it.
constexpr int kLongestShownItem = 40;

enum class Modifier { Shift, Ctrl, Alt };
struct ModifierName {
  std::string_view prefix;
  Modifier modifier;
};
// No prefix begins another, so at most one entry fits an item. Only one modifier is taken off:
// Ctrl-Alt-Del leaves Alt-Del, which is no named key, and the whole is reported as unknown.
constexpr ModifierName kModifiers[] = {
    {"Shift-", Modifier::Shift}, {"Ctrl-", Modifier::Ctrl}, {"Alt-", Modifier::Alt}};

uint16_t with_modifier(const NamedKey& k, Modifier m) {
  switch (m) {
    case Modifier::Shift: return k.shift;
    case Modifier::Ctrl: return k.ctrl;
    case Modifier::Alt: return k.alt;
  }
  return 0;
}

// ASCII letters only and without the locale, so the same file reads alike on every host.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

bool begins_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_ignoring_case(text.substr(0, prefix.size()), prefix);
}

const NamedKey* named_key(std::string_view name) {
  for (const NamedKey& k : kNamedKeys) {
    if (same_ignoring_case(name, k.name)) return &k;
  }
  for (const OtherName& o : kOtherNames) {
    // Goes one level deep, since the name looked up is found in the first table.
    if (same_ignoring_case(name, o.name)) return named_key(o.key);
  }
  return nullptr;
}

bool printable_ascii(uint8_t c) { return c >= 0x20 && c < 0x7F; }

// Ctrl with a character key: letters give their control code; 0 where a
// PC keyboard gives nothing.
uint16_t ctrl_character(char c) {
  const char u = upper(c);
  if (u >= 'A' && u <= 'Z') {
    // The control code is the letter's place in the alphabet: C gives 3 in the low byte, under the
    // scan code of its key.
    return static_cast<uint16_t>(scan_code_for_ascii(static_cast<uint8_t>(u)) << 8 | (u - 'A' + 1));
  }
  for (const CtrlCharacter& k : kCtrlCharacters) {
    if (k.c == c) return k.key;
  }
  return 0;
}

// Alt with a character key: its scan code and no character; the digit row,
// - and = have Alt codes of their own.
uint16_t alt_character(char c) {
  const uint8_t code = scan_code_for_ascii(static_cast<uint8_t>(c));
  // The digit row's codes run without a gap, so the distance from the first key carries over: 9
  // has scan code 0Ah, 8 past the key 1, and gets kAlt1 + 8.
  if (code >= 0x02 && code <= 0x0D) return static_cast<uint16_t>((scan::kAlt1 + (code - 0x02)) << 8);
  return static_cast<uint16_t>(code << 8);
}

std::string shown(std::string_view item) {
  if (item.size() > kLongestShownItem) return visible_text(item.substr(0, kLongestShownItem)) + "...";
  return visible_text(item);
}

struct Named {
  uint16_t key = 0;
  // Callers must test this and not key, as an empty reason is what marks success.
  std::string reason;  // set when there is no such key
};

Named key_by_name(std::string_view item) {
  if (const NamedKey* k = named_key(item)) return {k->plain, {}};
  for (const ModifierName& m : kModifiers) {
    // A bare prefix such as Ctrl- names no key; it is passed over here and ends as an unknown
    // name.
    if (item.size() <= m.prefix.size() || !begins_ignoring_case(item, m.prefix)) continue;
    const std::string_view rest = item.substr(m.prefix.size());
    uint16_t key = 0;
    if (const NamedKey* k = named_key(rest)) {
      key = with_modifier(*k, m.modifier);
    } else if (rest.size() == 1 && printable_ascii(static_cast<uint8_t>(rest[0])) && rest[0] != ' ') {
      // Shift with a character key only types another character, and that belongs in a quoted
      // text.
      if (m.modifier == Modifier::Shift) {
        return {0, "'" + shown(item) + "' is no key name; a character is typed in double quotes: \"" +
                       shown(rest) + "\""};
      }
      key = m.modifier == Modifier::Ctrl ? ctrl_character(rest[0]) : alt_character(rest[0]);
    } else {
      // No other prefix can fit, so the search ends and the item gets the general message below.
      break;
    }
    // The name was understood but the combination has no keystroke, as with Shift-Up, so the
    // message differs from that for an unknown name.
    if (key == 0) return {0, "a PC keyboard has no key " + shown(item)};
    return {key, {}};
  }
  // A bare character, such as A outside quotes, gets a hint on how to type it.
  if (item.size() == 1 && printable_ascii(static_cast<uint8_t>(item[0]))) {
    return {0, "'" + shown(item) + "' is no key name; a character is typed in double quotes: \"" + shown(item) +
                   "\""};
  }
  return {0, "unknown key name '" + shown(item) + "'"};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = upper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// The key a byte gives: below 80h the key that types it, above it the PC's
// character, as the numeric keypad with Alt enters it.
uint16_t key_for_file_byte(uint8_t b) { return b < 0x80 ? key_for_char(b) : b; }

Named key_by_byte(std::string_view item) {
  // The caller has seen the 0x in front; an item shorter than two bytes would make substr throw.
  const std::string_view digits = item.substr(2);
  if (digits.empty() || std::any_of(digits.begin(), digits.end(), [](char c) { return hex_digit(c) < 0; })) {
    return {0, "'" + shown(item) + "' is no byte: 0x and hexadecimal digits, 0x00 to 0xFF"};
  }
  unsigned value = 0;
  // Held at 100h, so digits without end cannot overflow: 0x1234 goes 1h, 12h, then 123h cut to
  // 100h, and stays there. Leading zeros do no harm: 0x001B is 1Bh.
  for (const char c : digits) value = std::min(value * 16 + static_cast<unsigned>(hex_digit(c)), 0x100u);
  if (value > 0xFF) return {0, "the byte " + shown(item) + " is over 0xFF"};
  return {key_for_file_byte(static_cast<uint8_t>(value)), {}};
}

// The carriage return counts as blank, so files with CR LF line ends read the same.
bool blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The text, read a byte at a time, keeping the place.
class Reader {
 public:
  // Keeps only a view: the text must outlive the reader and the pieces that from() hands out.
  explicit Reader(std::string_view text) : text_(text) {}
  bool done() const { return pos_ >= text_.size(); }
  // Only when done() is false; there is no check here, and advance() relies on the same.
  uint8_t peek() const { return static_cast<uint8_t>(text_[pos_]); }
  KeyFilePlace place() const { return place_; }
  size_t pos() const { return pos_; }
  std::string_view from(size_t start) const { return text_.substr(start, pos_ - start); }
  void advance() {
    const uint8_t b = peek();
    ++pos_;
    if (b == '\n') {
      ++place_.line;
      place_.column = 1;
    } else if (!utf8_continuation(b)) {
      ++place_.column;  // a character's continuation bytes add no column
    }
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  KeyFilePlace place_;
};

// A quoted text, from its opening quote: its characters as keys; the
// mistake, if any.
std::optional<KeyFileError> read_quoted(Reader& r, std::vector<FileKey>& keys) {
  // Kept before the reader moves on, so that a missing closing quote is reported where the text
  // began and not at the line's end.
  const KeyFilePlace opening = r.place();
  const KeyFileError unclosed{opening, "the quoted text is not closed on its line"};
  r.advance();
  for (;;) {
    if (r.done() || r.peek() == '\n') return unclosed;
    const KeyFilePlace at = r.place();
    const uint8_t b = r.peek();
    if (b == '"') {
      r.advance();
      break;
    }
    if (b == '\\') {
      r.advance();
      // A backslash cannot carry the text over to the next line.
      if (r.done() || r.peek() == '\n') return unclosed;
      const uint8_t e = r.peek();
      if (e != '"' && e != '\\') {
        const size_t start = r.pos();
        r.advance();
        return KeyFileError{at, "unknown escape \\" + shown(r.from(start)) +
                                    " in a quoted text: only \\\" and \\\\ are escapes"};
      }
      // The key's place is that of the backslash, where the character begins in the file.
      keys.push_back({key_for_char(e), at});
      r.advance();
      continue;
    }
    if (b < 0x80) {
      if (!printable_ascii(b)) {
        return KeyFileError{at, "a control character in a quoted text; name its key instead (Tab, Ctrl-A, ...)"};
      }
      keys.push_back({key_for_char(b), at});
      r.advance();
      continue;
    }
    const size_t start = r.pos();
    const Utf8Lead lead = utf8_lead(b);
    char32_t u = lead.bits;
    r.advance();
    // Length 0 means the byte cannot begin a character. It has been passed already, so the message
    // below can show it.
    bool whole = lead.length > 0;
    for (int i = 1; whole && i < lead.length; ++i) {
      // The byte that breaks the character is not consumed, so the message shows just the bytes
      // that belonged to it.
      if (r.done() || !utf8_continuation(r.peek())) {
        whole = false;
        break;
      }
      u = utf8_add(u, r.peek());
      r.advance();
    }
    if (!whole) return KeyFileError{at, "a quoted text that is not UTF-8: " + shown(r.from(start))};
    const int c = cp437_from_unicode(u);
    if (c < 0) return KeyFileError{at, "'" + shown(r.from(start)) + "' is not a character of the PC"};
    // The scan code stays 0, the form typed_character expects when the key is written again.
    keys.push_back({static_cast<uint16_t>(c), at});
  }
  // "ab"Enter is refused, and so is a # right after the closing quote. The blank itself is left
  // for read_keys.
  if (!r.done() && !blank(r.peek())) {
    return KeyFileError{r.place(), "a blank or the line's end must follow a quoted text"};
  }
  return std::nullopt;
}

// The character a key types in a quoted text, when it is one.
std::optional<char32_t> typed_character(uint16_t key) {
  const uint8_t c = static_cast<uint8_t>(key & 0xFF);
  // The whole keystroke must match, not just its character: Keypad-5 is 0x4C35 and also carries a
  // 5, but must keep its name or it would be read back as the key of the digit row.
  if (printable_ascii(c) && key == key_for_char(c)) return c;
  // The character must lead back to the same byte; one that does not is left to be written as 0x
  // and two digits.
  if (key >> 8 == 0 && c >= 0x80 && cp437_from_unicode(kCp437ToUnicode[c]) == c) return kCp437ToUnicode[c];
  return std::nullopt;
}

void append_typed(std::string& out, char32_t c) {
  // Undoes what read_quoted does with its two escapes; the two must change together.
  if (c == '"' || c == '\\') out += '\\';
  append_utf8(out, c);
}

// Every name a key is written by, the first of each keystroke; made once.
const std::unordered_map<uint16_t, std::string>& names_written() {
  static const std::unordered_map<uint16_t, std::string> names = [] {
    std::unordered_map<uint16_t, std::string> m;
    const auto add = [&m](uint16_t key, std::string name) {
      // emplace leaves a key that is already there alone, so the order of the calls below decides
      // which name is written. A 0 is a combination that does not exist.
      if (key != 0) m.emplace(key, std::move(name));
    };
    for (const NamedKey& k : kNamedKeys) add(k.plain, k.name);
    for (const NamedKey& k : kNamedKeys) {
      add(k.shift, std::string("Shift-") + k.name);
      add(k.ctrl, std::string("Ctrl-") + k.name);
      add(k.alt, std::string("Alt-") + k.name);
    }
    for (char c = 'A'; c <= 'Z'; ++c) add(ctrl_character(c), std::string("Ctrl-") + c);
    for (const CtrlCharacter& k : kCtrlCharacters) add(k.key, std::string("Ctrl-") + k.c);
    // Before the sweep over all characters, since 1 and ! share a key and Alt-1 is the name
    // wanted.
    for (const char c : kAltOrder) add(alt_character(c), std::string("Alt-") + c);
    // Catches what the order above left out. It stops short of 7Fh, the highest value of a signed
    // char, which a loop including it could never pass.
    for (char c = 0x21; c < 0x7F; ++c) add(alt_character(c), std::string("Alt-") + c);
    return m;
  }();
  return names;
}

std::string byte_spelling(uint8_t b) { return std::string("0x") + kHexDigits[b >> 4] + kHexDigits[b & 0x0F]; }

// On a mistake, keys may already hold those before it; parse_key_file then drops them.
std::optional<KeyFileError> read_keys(std::string_view text, std::vector<FileKey>& keys) {
  Reader r(text);
  while (!r.done()) {
    const uint8_t b = r.peek();
    if (blank(b)) {
      r.advance();
      continue;
    }
    if (b == '#') {
      while (!r.done() && r.peek() != '\n') r.advance();
      continue;
    }
    if (b == '"') {
      if (std::optional<KeyFileError> error = read_quoted(r, keys)) return error;
      continue;
    }
    const KeyFilePlace at = r.place();
    const size_t start = r.pos();
    while (!r.done() && !blank(r.peek())) r.advance();
    // Never empty, as its first byte was seen not to be blank. A # or a quote further in is part
    // of the item.
    const std::string_view item = r.from(start);
    const Named k = begins_ignoring_case(item, "0x") ? key_by_byte(item) : key_by_name(item);
    if (!k.reason.empty()) return KeyFileError{at, k.reason};
    keys.push_back({k.key, at});
  }
  // Blanks and comments alone end up here too, with the place at the text's end.
  if (keys.empty()) return KeyFileError{r.place(), "no keys in the file"};
  return std::nullopt;
}

}  // namespace

Result<std::vector<FileKey>, KeyFileError> parse_key_file(std::string_view text) {
  std::vector<FileKey> keys;
  if (std::optional<KeyFileError> error = read_keys(text, keys)) return std::move(*error);
  return keys;
}

std::optional<std::string> key_spelling(uint16_t key) {
  if (const std::optional<char32_t> c = typed_character(key)) {
    std::string s = "\"";
    append_typed(s, *c);
    return s + "\"";
  }
  const auto& names = names_written();
  if (const auto it = names.find(key); it != names.end()) return it->second;
  const uint8_t c = static_cast<uint8_t>(key & 0xFF);
  // Written as a byte only if reading that byte gives this very keystroke back; otherwise there is
  // no spelling.
  if (key_for_file_byte(c) == key) return byte_spelling(c);
  return std::nullopt;
}

std::string key_file_line(std::span<const uint16_t> keys) {
  std::string line;
  // True while a quoted text stands open in line. The keys a, b, Enter, c give "ab" Enter "c".
  bool in_text = false;
  for (const uint16_t key : keys) {
    if (const std::optional<char32_t> c = typed_character(key)) {
      if (!in_text) {
        if (!line.empty()) line += ' ';
        line += '"';
        in_text = true;
      }
      append_typed(line, *c);
      continue;
    }
    const std::optional<std::string> spelling = key_spelling(key);
    // Tested before the quote is closed, so a key left out does not split the text around it.
    if (!spelling) continue;
    if (in_text) line += '"';
    in_text = false;
    if (!line.empty()) line += ' ';
    line += *spelling;
  }
  if (in_text) line += '"';
  return line;
}

Result<std::string> read_key_file(const std::string& path) {
  int fd = STDIN_FILENO;
  if (path != "-") {
    // Without waiting for a FIFO's writer: one that has none holds no keys.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // A failure's text must be made before another call can change errno.
    if (fd < 0) return Failure{{}, errno_text(errno)};
    struct stat st {};
    // A directory opens for reading without complaint, so it is told apart here. If fstat fails,
    // the file is simply read and read() reports what is wrong.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      close(fd);
      return Failure{{}, "is a directory"};
    }
    const int flags = fcntl(fd, F_GETFL);
    // Only the opening was not to wait; from here on a read waits for a writer that is there but
    // slow.
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  std::string text;
  std::optional<Failure> failure;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Standard input may have been handed over as non-blocking. The result of poll is not needed,
    // since the read is tried again in either case.
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, -1);
      continue;
    }
    if (n < 0) {
      failure = Failure{{}, errno_text(errno)};
      break;
    }
    if (n == 0) break;
    // Tested before the bytes are added, so text never grows past the limit; a file of exactly
    // that length is accepted.
    if (text.size() + static_cast<size_t>(n) > kLongestKeyFile) {
      failure = Failure{{}, "longer than " + std::to_string(kLongestKeyFile >> 20) + " MiB, more than a key file holds"};
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  // Failures in the loop break out instead of returning, so that they pass here too. Standard
  // input is not this function's to close.
  if (fd != STDIN_FILENO) close(fd);
  if (failure) return *failure;
  return text;
}

}  // namespace pc
