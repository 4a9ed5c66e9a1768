// Forms and menus: the field texts and records of the basic files
// (numbered files 115 and 116), the form engine that selects, draws and
// moves between the fields of one group, and the menu selector that runs a
// group as a menu with its standard key handler; the fatal stop of a basic
// file or menu group that is missing or damaged. Their state is the top of
// the library's order: App, the whole program's state, which the
// handlers take.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "applib/8_files/files.h"

struct App;

// --- the basic files ---

constexpr uint8_t kFieldTextFile = 115;
constexpr uint8_t kFieldRecordFile = 116;
constexpr uint16_t kFieldTextArea = 5600;    // bytes of file 115 at most
constexpr uint16_t kFieldRecordArea = 8000;  // bytes of file 116 at most, header slot included
constexpr uint8_t kGroupMarker = '<';
constexpr uint8_t kTextsEnd = 0x1A;
constexpr int kMaxTextChars = 255;
constexpr int kMaxGroupFields = 255;
constexpr int kExitKeySlots = 6;
constexpr uint8_t kFlagUnderline = 0x04;
// The heading printer's two menus, which its basic files must hold: the
// home menu and the scan menu.
constexpr uint8_t kHomeMenuGroup = 3;
constexpr uint8_t kScanMenuGroup = 4;

// One field's record in file 116; all bytes unsigned.
struct FieldRecord {
  uint8_t label_row;
  uint8_t label_col;
  uint8_t value_row;   // navigation works on this row
  uint8_t value_col;   // and measures distances on this column
  uint8_t input_width; // handed to read_line: width - 1 characters can be typed
  uint8_t link;        // field number in the same group; 0 = none
  uint8_t flags;       // kFlagUnderline: the value is underlined on the printer
  uint8_t skip;        // nonzero: the arrows pass over the field
  uint8_t data_offset;
  uint8_t data_base;   // DataPointerTable index
  uint8_t pre_entry_slot;  // HandlerTable slots; 0 = none
  uint8_t accept_slot;
  uint8_t display_slot;
  uint8_t exit_key_count;
  uint8_t exit_keys[kExitKeySlots];  // character codes
};
static_assert(sizeof(FieldRecord) == 20);

constexpr int kFieldRecordSlots = kFieldRecordArea / sizeof(FieldRecord);  // the header slot and 399 records
constexpr int kMaxFields = kFieldRecordSlots - 1;

// A field text: a label of up to 255 characters, NUL-terminated, inside the
// field-text area.
using FieldText = const char*;

// The fields of one group run consecutively through both files.
struct FieldGroup {
  uint16_t first_field = 0;  // place of its first field among all fields, from 0
  uint16_t field_count = 0;
};

// Both basic files as loaded, and where their groups and texts lie. The
// texts and records are never changed after the load.
struct BasicFiles {
  char field_texts[kFieldTextArea] = {};
  FieldRecord field_records[kFieldRecordSlots] = {};  // slot 0: the file's header slot
  uint16_t text_bytes = 0;    // bytes of file 115 loaded
  uint16_t record_bytes = 0;  // bytes of file 116 loaded
  // Laid out by lay_out_basic_files.
  std::array<FieldGroup, kMaxFields> groups{};
  uint16_t group_count = 0;
  std::array<uint16_t, kMaxFields> text_offsets{};  // of each field's text
  uint16_t field_total = 0;
};

// What is wrong with a basic file: its number and the reason, for the screen.
struct BasicFileFault {
  uint8_t file_number;
  std::string reason;
};

// Finds the groups and texts of the loaded bytes and checks the layout that
// every walk of the engine relies on: each text ended by a NUL within 255
// characters, the 1Ah end mark after the last text, at most 255 fields to a
// group, a record in file 116 for every text of file 115.
std::optional<BasicFileFault> lay_out_basic_files(BasicFiles& files);

// Loads basic files 115 and 116 whole, at start-up. A missing file shows
// "Basic File Missing " and its number and ends in fatal_stop (116 is not
// opened when 115 is missing); a file longer than its area or one that
// breaks the layout is named on the screen and ends in fatal_stop too; any
// other failure ends in disk_error_stop.
void load_basic_files(App& app);

// --- handlers ---

constexpr int kHandlerSlots = 50;
constexpr uint8_t kKeyHandlerSlot = 5;
constexpr int kDataPointers = 24;

// A block of program data a field names by data base; empty for a null base.
using DataBlock = std::span<uint8_t>;
using DataPointerTable = std::array<DataBlock, kDataPointers>;

// Done ends the menu with the result; continue goes on.
struct HandlerAnswer {
  bool done = false;
  uint16_t result = 0;
};

enum class PreEntryAnswer : uint8_t { TakeInput, StartOver };

// Called before each input on the current field.
using PreEntryHandler = std::function<PreEntryAnswer(App& app)>;
// Called after ENTER with a non-empty text: the text accepted, and the
// field's data base and data offset. (The LineBuffer holds the text too.)
using AcceptHandler = std::function<HandlerAnswer(App& app, const std::string& text, DataBlock base, uint8_t offset)>;
// Called by show_value with the cursor at the value position.
using DisplayHandler = std::function<void(App& app, DataBlock base, uint8_t offset)>;
// Called for every key that ended an input, and for link requests (scan
// code 80h), with the current field's record.
using KeyHandler = std::function<HandlerAnswer(App& app, KeyStroke key, const FieldRecord& field)>;

// A slot holds one handler of one kind, or nothing.
using Handler = std::variant<std::monostate, PreEntryHandler, AcceptHandler, DisplayHandler, KeyHandler>;
// Slot 0 never holds a handler; slot 5 is the menu's key handler.
using HandlerTable = std::array<Handler, kHandlerSlots>;

// The handler of kind H in a slot; nullptr for slot 0, a slot beyond the
// table, an empty slot or one that holds another kind.
template <class H>
const H* slot_handler(const HandlerTable& table, uint8_t slot) {
  if (slot == 0 || slot >= kHandlerSlots) return nullptr;
  const H* h = std::get_if<H>(&table[slot]);
  return h != nullptr && *h ? h : nullptr;
}

// The DataPointerTable entry a field names; null (empty) beyond the table.
inline DataBlock data_block(const DataPointerTable& table, uint8_t base) {
  return base < kDataPointers ? table[base] : DataBlock{};
}

// --- the form engine ---

// A field of the loaded basic files: its record, its text, and its place
// among all fields. The records of a group stand one after the other.
struct Field {
  const FieldRecord* record = nullptr;
  FieldText text = nullptr;
  uint16_t index = 0;
};

struct FormState {
  uint8_t group_number = 0;
  uint8_t field_count = 0;
  Field first_field;
  Field last_field;
  Field current_field;
  uint8_t current_field_number = 0;  // from 1; read by the callers after a menu
};

struct FormsState {
  BasicFiles basic_files;
  FormState form;
  HandlerTable handlers;
  DataPointerTable data_pointers{};
};

// One program's state: the machine it runs on and the state of each
// subsystem of the library, one level on the other in the library's order,
// the forms' on top. Made fresh for every run of a program (run_program,
// applib/app.h).
struct App : FilesLevel {
  using FilesLevel::FilesLevel;
  FormsState forms;
};

// --- the fatal stop ---

[[noreturn]] void fatal_stop(App& app);
// The screen of a stop: cleared, what stopped and its number on the top
// row ("Basic File Missing 115"), a detail on the row below when there is
// one, then the fatal stop.
[[noreturn]] void fatal_stop_saying(App& app, const char* what, uint8_t number, const char* detail = nullptr);

enum class Direction : uint8_t { Up, Down, Link, Left, Right };

// Makes the group the selected group with the initial field as its current
// field number; an initial field that names no field of the group gives
// field 1. A group number that names no group shows "Menu Group Missing "
// and the number and ends in fatal_stop.
void select_group(App& app, uint8_t group, uint8_t initial_field);
// Draws every field of the selected group; field `highlight` becomes the
// current field and is highlighted.
void draw_group(App& app, uint8_t highlight);
// Makes field `number` current; a number beyond the group gives its last
// field, 0 its first, and the current field number follows the field.
Field select_field(App& app, uint8_t number);
// The field a move leads to from the current field, found in the form
// state alone: for an arrow, the current field's own number when the
// arrows find no other; for a link, the field it names, or nothing when it
// names no field of the group.
std::optional<uint8_t> next_field(const FormState& form, Direction direction);
// Any direction: takes the highlight off the current field, makes the next
// field current and highlights it. A link request on a field without a
// link shows "Error-D25" on a cleared screen instead and waits for a key;
// the current field stays, without the highlight.
void step_field(App& app, Direction direction);
void show_value(App& app, const FieldRecord& field);

// --- the menu selector ---

// Runs the group as a menu in the box until a handler or a choice ends it;
// the FormState keeps the current field afterwards.
uint16_t run_menu(App& app, ScreenPos top_left, ScreenPos bottom_right, uint8_t group,
                  uint8_t initial_field);
// The standard key handler for slot 5: arrows move, Esc leaves where the
// field allows it, other keys sound the bell.
HandlerAnswer menu_key_handler(App& app, KeyStroke key, const FieldRecord& field);
// Whether the first byte of the LineBuffer text is one of the current
// field's exit keys; sounds the bell when it is not.
bool check_exit_key(App& app);
