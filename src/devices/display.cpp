// Starting a display: the mode FG_DISPLAY names, or the sensed one, shown in a window.
// (The RAM device is chosen and started by display start-up itself.)
#include <cstdlib>

#include "devices/display_modes.h"
#include "devices/graphics.h"
#include "devices/window_device.h"

int fg_start_graphics() {
  const DisplayMode* mode = find_display_mode(std::getenv("FG_DISPLAY"));
  return window_device_start(mode ? *mode : sensed_display_mode());
}
