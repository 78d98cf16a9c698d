#include "shell/startup.h"

#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "document/document.h"
#include "document/reader_testing.h"
#include "draw/key.h"
#include "expr/express.h"
#include "layout/scales.h"
#include "layout/series.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/safe_file.h"
#include "screen/menu_record.h"

bool start_chart_surface(SurfaceDevice device) {
  switch (device) {
    case SurfaceDevice::ram:
      if (fg_ram_start() == 0) return false;
      break;
    case SurfaceDevice::display:
      if (fg_start_graphics() == 0) return false;
      break;
    case SurfaceDevice::installed:
      if (!fg_device) return false;
      break;
  }
  plot_box = compute_plot_box(fg_displaybox);
  outer_plot_box = compute_outer_plot_box(plot_box, fg_charbox);
  init_menu_table();
  return true;
}

void reset_program_state() {
  program_input().reset();
  reset_menu_table();
  fg_shutdown();
  reset_series();
  reset_key();
  reset_scales();
  reset_plot_boxes();
  reset_document();
  error_context.clear();
  set_batch_run(false);
  set_reader_warnings(true);
  express::set_error_handler(nullptr);
  set_reader_error_sink(nullptr);
  set_reader_allocation_failure(0);
  set_save_fault_for_testing(SaveFault::none);
}
