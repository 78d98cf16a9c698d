// For the tests of the layers above the graphics layer: the canvas on its state. Those
// tests draw through a canvas as the program does, never naming the state themselves.
#pragma once

#include "devices/canvas.h"
#include "devices/graphics.h"

inline Canvas graphics_canvas() {
  return Canvas(fg_graphics);
}
