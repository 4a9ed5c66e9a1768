// One program's state: the machine it runs on and the state of each
// subsystem of the library. Made fresh for every run of a program.
#pragma once

#include "applib/files/files.h"
#include "applib/forms/forms.h"
#include "applib/keyboard/keyboard.h"
#include "applib/printer/printer.h"
#include "applib/runtime/runtime.h"
#include "applib/screen/screen.h"
#include "platform/pc.h"

struct App {
  explicit App(pc::Machine& m) : pc(m) {}
  pc::Machine& pc;
  ScreenState screen;
  TitleState title;
  MessageState messages;
  KeyboardState keyboard;
  FileState files;
  FormsState forms;
  PrinterState printer;
  MemoryState memory;
  EndingState ending;
};
