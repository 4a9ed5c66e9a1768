// The heading printer.
#pragma once

struct App;

// The whole program, from start-up to its end.
void headscan_main(App& app);
