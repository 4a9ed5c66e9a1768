// The handlers the two menus run with, slot by slot.
#include "headscan/menu_handlers.h"

#include "applib/app.h"
#include "headscan/messages.h"
#include "headscan/selection.h"

namespace {

constexpr uint8_t kEndSlot = 1;        // accept: ends the menu, or takes the scan count
constexpr uint8_t kChoiceSlot = 2;     // pre-entry: ENTER chooses the field
constexpr uint8_t kNameSlot = 3;       // accept: the typed document name
constexpr uint8_t kFileNameSlot = 4;   // pre-entry: asks for a file name
constexpr uint8_t kFilenameMessage = 0x01;  // group 2: "Enter Filename"

void put_key_handler(App& app) {
  app.messages.shown_group = 0;
  app.forms.handlers[kKeyHandlerSlot] = KeyHandler{menu_key_handler};
}

// Whatever was typed, the menu ends with 0.
HandlerAnswer end_menu_zero(App&, const std::string&, DataBlock, uint8_t) { return {true, 0}; }

PreEntryAnswer choose_on_enter(App& app) {
  app.line_editor.choice_mode = true;
  return PreEntryAnswer::TakeInput;
}

PreEntryAnswer prompt_for_filename(App& app) {
  app.line_editor.choice_mode = false;
  show_message(app, 2, kFilenameMessage);
  return PreEntryAnswer::TakeInput;
}

}  // namespace

void install_home_handlers(App& app, Headscan& hs) {
  HandlerTable& t = app.forms.handlers;
  t[kEndSlot] = AcceptHandler{end_menu_zero};
  t[kChoiceSlot] = PreEntryHandler{choose_on_enter};
  t[kNameSlot] = AcceptHandler{[&hs](App& a, const std::string& text, DataBlock, uint8_t) {
    return print_named_document(a, hs, text.c_str());
  }};
  t[kFileNameSlot] = PreEntryHandler{prompt_for_filename};
  put_key_handler(app);
}

void install_scan_handlers(App& app, Headscan& hs) {
  app.forms.handlers[kEndSlot] = AcceptHandler{[&hs](App& a, const std::string& text, DataBlock, uint8_t) {
    return take_scan_count(a, hs, text.c_str());
  }};
  put_key_handler(app);
}
