/*
 * Turns a settled LPT1 setting into the object that drives it, and gives destinations without a
 * busy line a constant ready status.
 */
#include "platform/printer/destination.h"

#include "platform/pc.h"
#include "platform/printer/command_destination.h"
#include "platform/printer/file_destination.h"
#include "platform/printer/queue_destination.h"

namespace pc {

uint8_t Destination::status() { return kPrinterNotBusy | kPrinterSelected; }

std::unique_ptr<Destination> make_destination(const PrinterDestination& to) {
  using Kind = PrinterDestination::Kind;
  switch (to.kind) {
    case Kind::Device:
    case Kind::File:
      // The flag decides creation on open: a missing file is created, a missing device fails.
      return std::make_unique<FileDestination>(to.target, to.kind == Kind::Device);
    case Kind::Command:
      return std::make_unique<CommandDestination>(to.target);
    case Kind::Queue:
      return std::make_unique<QueueDestination>(to.target);
    case Kind::Unset:
    case Kind::DefaultQueue:
      break;  // choose_destination() decides them
  }
  // Null for an undecided kind, so callers settle it first.
  return nullptr;
}

}  // namespace pc
