/*
 * Hands the program's description and its entry function to the shared terminal launcher, whose
 * result becomes the exit status.
 */
#include "launch/run_on_terminal.h"
#include "recpatch/recpatch.h"

namespace {

// The text repeats choices coded in the dialogue, such as copy number 7 and drive C, and must
// change with them.
constexpr ProgramInfo kRecpatch{
    "recpatch",
    "The record patcher of the Tollbrook office application, full screen on an\n"
    "80 x 25 terminal. Its dialogue asks for a data file (3 opens XDAT3.TXT),\n"
    "walks it in records of a fixed size, shows each as a hexadecimal dump with\n"
    "its characters, lets you change one byte and delete records, and writes\n"
    "the result as a copy, XDAT7.TXT. The input file is never written.\n"
    "\n"
    "Files:    XDAT0.TXT ... XDAT255.TXT on drive C (or drive A), or a file\n"
    "          named in the dialogue; the copy XDAT7.TXT, always on drive C.\n"
    "Settings: DRIVE_C  the directory of drive C (default: the current one)\n"
    "          DRIVE_A ... DRIVE_Z  further drives; TERM, ESCDELAY, and a\n"
    "          UTF-8 locale (LANG) for the PC's line characters.\n"};

}  // namespace

// main has no App to give, so recpatch_main is passed as a function.
int main(int argc, char** argv) { return run_on_terminal(kRecpatch, argc, argv, recpatch_main); }
