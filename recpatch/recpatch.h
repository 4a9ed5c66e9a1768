// The record patcher.
#pragma once

struct App;

// The whole program, from start-up to its end.
void recpatch_main(App& app);
