/*
 * Starts the chosen device for a session, or for an installed device only checks that one is
 * there, then lays out the plot boxes from the canvas and builds the menu table.
 */
#include "shell/startup.h"

#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "layout/scales.h"

bool start_chart_surface(ChartSession& session, SurfaceDevice device) {
  switch (device) {
    case SurfaceDevice::ram:
      if (fg_ram_start() == 0) return false;
      break;
    case SurfaceDevice::display:
      if (fg_start_graphics() == 0) return false;
      break;
    case SurfaceDevice::installed:
      if (!session.screen.canvas.device()) return false;
      break;
  }
  // Reached only after the device is up, since the boxes come from the canvas's display and
  // character boxes.
  place_plot_boxes(session.chart, session.screen.canvas.displaybox(),
                   session.screen.canvas.charbox());
  init_menu_table(session.screen, session.chart.doc);
  return true;
}
