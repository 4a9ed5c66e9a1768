/*
 * Hands the heading printer's entry function, with its name and descriptive text, to
 * run_on_terminal, whose result becomes the exit status of the process.
 */
#include "launch/run_on_terminal.h"
#include "headscan/headscan.h"

namespace {

// The adjacent literals after the name join into one string with nothing put between them, so each
// line of the text carries its own line break and indent.
constexpr ProgramInfo kHeadscan{
    "headscan",
    "The heading printer of the Tollbrook office application, full screen on\n"
    "an 80 x 25 terminal. Its menus print, for one document whose name you\n"
    "type or for a number of files of drive C's directory, the document's name\n"
    "and its headings on a PCL printer page.\n"
    "\n"
    "Files:    the basic files XDAT115.TXT and XDAT116.TXT (the menus) on\n"
    "          drive C; the documents, in drive C's directory.\n"
    "Settings: DRIVE_C  the directory of drive C (default: the current one)\n"
    "          DRIVE_A ... DRIVE_Z  further drives\n"
    "          LPT1     where the pages go: a device, cups:QUEUE (a print\n"
    "                   queue; cups: alone, the default queue), a file, or\n"
    "                   |command (default: /dev/lp0, otherwise the default\n"
    "                   queue, otherwise ~/LPT1.PCL); pclview --pdf makes a\n"
    "                   PDF of a file of pages, pclview --print prints it on\n"
    "                   a queue\n"
    "          TERM, ESCDELAY, and a UTF-8 locale (LANG) for the PC's line\n"
    "          characters.\n"
    "Sample basic files: ./demo.sh headscan in the sources, or the examples\n"
    "named in the manual page.\n"};

}  // namespace

// The command line is passed on unread; headscan_main takes only the App, so no argument reaches
// it directly.
int main(int argc, char** argv) { return run_on_terminal(kHeadscan, argc, argv, headscan_main); }
