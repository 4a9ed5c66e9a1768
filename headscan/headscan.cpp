#include "headscan/headscan.h"

#include "applib/app.h"

void headscan_main(App& app) {
  reserve_buffers(app, 5);
  detect_video(app);
}
