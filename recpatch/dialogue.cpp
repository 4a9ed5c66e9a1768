// The framed parameter dialogue: the file, the start offset, the record
// size, the view offset, the byte to change and the copy, strictly in this
// order. To abandon is to end at once; to give up is to sound the bell and
// end; to abort is to close the input, sound the bell and end.
#include "recpatch/dialogue.h"

#include <optional>
#include <string>

#include "applib/app.h"
#include "platform/scan_codes.h"

namespace {

constexpr uint16_t kMaxBlockBytes = 64000;
constexpr uint8_t kCopyFileNumber = 7;

struct Prompt {
  uint8_t row;
  uint8_t caption_col;
  const char* caption;
  uint8_t field_col;
  uint8_t width;  // the terminator counts
  const char* answer;  // what the answer is, in the notes after a refusal
};

constexpr Prompt kFilePrompt{5, 16, "File XDAT", 25, 5, "file number"};
constexpr Prompt kNamePrompt{5, 16, "Filename:", 26, 16, "file name"};
constexpr Prompt kStartPrompt{6, 16, "Start:", 23, 8, "start offset"};
constexpr Prompt kSizePrompt{7, 16, "Record Size:", 29, 5, "record size"};
constexpr Prompt kViewPrompt{8, 16, "View:", 22, 8, "view offset"};
constexpr Prompt kChangePrompt{9, 16, "Change Byte:", 29, 8, "byte to change"};
constexpr Prompt kWritePrompt{10, 16, "Write Y/N?", 27, 0, "copy"};

void show_caption(App& app, const Prompt& p) {
  set_position(app, screen_pos(p.row, p.caption_col));
  print_text(app, p.caption);
  set_position(app, screen_pos(p.row, p.field_col));
}

// The typed text, or nothing when a terminating key ended the input; then
// the note says which key, for an end that follows.
std::optional<std::string> ask(App& app, const Prompt& p) {
  show_caption(app, p);
  const LineResult r = read_line(app, p.width, screen_pos(p.row, p.field_col));
  if (!r.accepted) {
    note_end(app, std::string(p.answer) + ": left with " +
                      (key_scan(r.key) == pc::scan::kEsc ? "Esc" : "a key that ends the field (only ENTER answers)"));
    return std::nullopt;
  }
  return r.text;
}

// The operator chose to leave: nothing to tell.
[[noreturn]] void abandon(App& app) {
  note_end(app, {});
  end_program(app);
}

[[noreturn]] void give_up(App& app, std::string why) {
  note_end(app, std::move(why));
  beep(app);
  end_program(app);
}

// why empty: the note of the key that ended the field stands.
[[noreturn]] void abort_dialogue(App& app, PatchJob& job, std::string why = {}) {
  if (!why.empty()) note_end(app, std::move(why));
  close_file(app, job.input_handle);
  beep(app);
  end_program(app);
}

std::string not_a_number(const Prompt& p) { return std::string(p.answer) + ": not a number"; }

void set_record_size(PatchJob& job, uint16_t record_size, bool record_mode) {
  job.record_size = record_size;
  job.record_mode = record_mode;
  job.block_size = static_cast<uint16_t>(kMaxBlockBytes / record_size * record_size);
}

// A file by name, opened exactly as typed.
void open_by_name(App& app, PatchJob& job) {
  const std::optional<std::string> name = ask(app, kNamePrompt);
  if (!name) abandon(app);
  if (name->empty()) give_up(app, "no file name typed");
  const Opened opened = try_open(app, name->c_str());
  if (!opened.handle) give_up(app, file_for_note(app, name->c_str()) + ": " + pc::dos_error_text(opened.error));
  job.input_handle = *opened.handle;
  set_record_size(job, 640, false);
}

// The input: a numbered file, on drive A when the answer begins with "A";
// an empty answer asks for a name instead.
void open_input(App& app, PatchJob& job) {
  const std::optional<std::string> text = ask(app, kFilePrompt);
  if (!text) abandon(app);
  if (text->empty()) {
    open_by_name(app, job);
    return;
  }
  const bool on_a = (*text)[0] == 'A';
  const char drive = on_a ? 'A' : 'C';
  const std::optional<uint32_t> n = parse_decimal(text->c_str() + (on_a ? 1 : 0));
  if (!n) give_up(app, not_a_number(kFilePrompt));
  if (*n == 3 || *n == 6) {
    set_record_size(job, 384, true);
  } else {
    set_record_size(job, 640, false);
  }
  const auto number = static_cast<uint8_t>(*n);
  const std::optional<uint16_t> handle = open_numbered(app, number, drive);
  if (!handle) give_up(app, file_for_note(app, numbered_name(app, number, drive)) + ": no such file");
  job.input_handle = *handle;
}

// The number prompts share their refusals: a terminating key or a text that is
// not a number aborts.
struct Answer {
  bool empty;
  uint32_t value;
  std::string typed;  // as the notes show it
};

Answer ask_number(App& app, PatchJob& job, const Prompt& p) {
  const std::optional<std::string> text = ask(app, p);
  if (!text) abort_dialogue(app, job);
  if (text->empty()) return {true, 0, {}};
  const std::optional<uint32_t> n = parse_decimal(text->c_str());
  if (!n) abort_dialogue(app, job, not_a_number(p));
  return {false, *n, *text};
}

void ask_start(App& app, PatchJob& job) {
  const Answer a = ask_number(app, job, kStartPrompt);
  job.start_offset = 0;
  if (a.empty) return;
  const uint64_t length = file_length(app, job.input_handle);
  if (a.value > length)
    abort_dialogue(app, job, "start offset " + a.typed + ": beyond the end of the file (" +
                                 std::to_string(length) + " bytes)");
  job.start_offset = a.value;
}

void ask_record_size(App& app, PatchJob& job) {
  const Answer a = ask_number(app, job, kSizePrompt);
  if (!a.empty) {
    const uint16_t size = static_cast<uint16_t>(a.value);
    // A size of 0 or above one block cannot cut the file into records.
    if (size == 0 || size > kMaxBlockBytes)
      abort_dialogue(app, job, "record size " + a.typed + ": not 1 to " + std::to_string(kMaxBlockBytes));
    job.first_record = 1;
    set_record_size(job, size, true);
  }
  if (job.start_offset != 0) job.first_record = job.start_offset / job.record_size + 1;
}

void ask_view(App& app, PatchJob& job) {
  job.view_offset = 0;
  const Answer a = ask_number(app, job, kViewPrompt);
  if (!a.empty && a.value >= job.start_offset) job.view_offset = a.value - job.start_offset;
  job.change_offset = kNoOffset;
}

void ask_change(App& app, PatchJob& job) {
  const Answer a = ask_number(app, job, kChangePrompt);
  if (a.empty) return;
  if (a.value < job.start_offset)
    abort_dialogue(app, job, "byte to change " + a.typed + ": before the start offset " +
                                 std::to_string(job.start_offset));
  job.change_offset = a.value - job.start_offset;
  if (job.view_offset > job.change_offset) job.view_offset = 0;
}

// The copy question. Creating the copy empties C:XDAT7.TXT, so it is refused while that
// file is the input, under whatever name it was reached.
void ask_copy(App& app, PatchJob& job) {
  show_caption(app, kWritePrompt);
  if (key_scan(wait_key(app)) != pc::scan::kY) return;
  // The copy always lies on drive C.
  const char* copy_name = numbered_name(app, kCopyFileNumber);
  if (same_file(app, job.input_handle, copy_name))
    abort_dialogue(app, job,
                   "copy: " + file_for_note(app, copy_name) + " is the input file, which the copy would empty");
  job.copy_handle = create_numbered(app, kCopyFileNumber);
  job.write_copy = true;
}

}  // namespace

PatchJob run_dialogue(App& app) {
  PatchJob job;
  open_input(app, job);
  ask_start(app, job);
  ask_record_size(app, job);
  ask_view(app, job);
  ask_change(app, job);
  ask_copy(app, job);
  return job;
}
