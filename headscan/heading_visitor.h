// The scan of one block of a document for headings, the block engine's
// visitor.
#pragma once

#include <cstdint>

#include "headscan/state.h"

struct App;

void heading_visitor(App& app, Headscan& hs, const uint8_t* buffer, uint16_t length);
