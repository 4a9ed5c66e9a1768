// The record view: what the pass's RecordVisitor does with each block.
#pragma once

#include <cstdint>

#include "applib/8_files/files.h"
#include "recpatch/state.h"

struct App;

// A null buffer is a block the engine has sent to the copy as it stands.
BlockAnswer record_view(App& app, const PatchJob& job, RecordView& view, uint8_t* buffer, uint16_t length);
