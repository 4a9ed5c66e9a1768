// libcups, loaded when a job first goes to a print queue (or LPT1 unset
// asks the print server for a default queue): a program that prints
// elsewhere, or not at all, never loads it, nor the 50 libraries it
// brings (gnutls, Kerberos, avahi, dbus). The functions the print
// server's requests call, typed from libcups's own header.
#pragma once

#include <cups/cups.h>

#include "platform/failure.h"

namespace pc {

#define PC_CUPS_FUNCTIONS(F)                                                                                  \
  F(cupsServer) F(cupsEncryption) F(cupsUser) F(cupsSetPasswordCB2) F(cupsLastError) F(cupsLastErrorString) \
  F(cupsGetDefault2) F(cupsDoRequest) F(cupsSendRequest) F(cupsWriteRequestData) F(cupsGetResponse)         \
  F(httpConnect2) F(httpClose) F(httpSetTimeout) F(httpGetFd) F(httpGetStatus) F(httpGetField)               \
  F(httpStatus) F(httpAssembleURIf) F(httpSeparateURI) F(ippPort) F(ippErrorString) F(ippNewRequest)          \
  F(ippDelete) F(ippAddString) F(ippAddStrings) F(ippFindAttribute) F(ippGetCount) F(ippGetString)            \
  F(ippGetInteger) F(ippGetCollection)

struct Cups {
#define PC_CUPS_FIELD(name) decltype(&::name) name = nullptr;
  PC_CUPS_FUNCTIONS(PC_CUPS_FIELD)
#undef PC_CUPS_FIELD
};

// libcups, loaded at the first call and kept; when it cannot be loaded,
// why, naming its package ("print queues need libcups2").
Result<const Cups*> cups_library();

}  // namespace pc
