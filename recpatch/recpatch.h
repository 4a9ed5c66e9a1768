// The record patcher: one dialogue settles a PatchJob (dialogue.h), then
// one block pass shows the file's records, offers one byte for change and
// gathers the kept records into the copy (record_view.h), numbered file 7
// on drive C.
#pragma once

struct App;

// The whole program, from start-up to its end.
void recpatch_main(App& app);
