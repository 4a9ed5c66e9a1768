#include "recpatch/recpatch.h"

#include "applib/app.h"

void recpatch_main(App& app) {
  reserve_buffers(app, 2);
  detect_video(app);
}
