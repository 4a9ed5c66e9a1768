// A reader that goes away (a FIFO's, a socket's, a print command's, the
// print server's) makes a write fail with EPIPE, which the writer reports,
// instead of ending the program by SIGPIPE before its terminal is handed
// back. Set for the whole process by the first writer to such a
// destination, and kept; a command the program starts gets SIGPIPE back
// (platform/printer/command_destination.cpp).
#pragma once

namespace pc {

void ignore_sigpipe();

}  // namespace pc
