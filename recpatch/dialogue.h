// The framed parameter dialogue, from the file to the copy question.
#pragma once

#include "recpatch/state.h"

struct App;

// The job as the operator settled it, its input open and its copy, if one
// was asked for, created; or the program ends.
PatchJob run_dialogue(App& app);
