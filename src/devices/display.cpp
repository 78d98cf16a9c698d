// Starting a display device. No display device exists yet, so none can be started:
// the caller then falls back to its help text (the RAM device is started directly).
#include "devices/graphics.h"

int fg_start_graphics() { return 0; }
