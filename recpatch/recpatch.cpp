/*
 * Draws the frame, settles the job by dialogue, then drives one block pass whose callback shares a
 * single view.
 */
#include "recpatch/recpatch.h"

#include "applib/app.h"
#include "recpatch/dialogue.h"
#include "recpatch/record_view.h"

void recpatch_main(App& app) {
  // Block 0 receives the input; block 1 gathers kept records once one is deleted.
  reserve_buffers(app, 2);
  detect_video(app);
  clear_screen(app);
  draw_box(app, screen_pos(4, 14), screen_pos(11, 65));

  const PatchJob job = run_dialogue(app);
  // Lives outside the callback because record numbers and offsets carry over between blocks.
  RecordView view{.record_size = job.record_size,
                  .record_number = job.first_record,
                  .view_offset = job.view_offset,
                  .copy_buffer = block_bytes(app, 1)};

  BlockPass pass{.handle = job.input_handle, .buffer = block_bytes(app, 0), .block_size = job.block_size};
  if (job.start_offset != 0) pass.start = job.start_offset;
  block_pass(app, pass, [&app, &job, &view](uint8_t* buffer, uint16_t length, uint16_t) {
    return record_view(app, job, view, buffer, length);
  });

  if (job.write_copy) close_file(app, job.copy_handle);
  // The screen stays as the pass left it.
}
