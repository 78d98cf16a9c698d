// The canvas: what drawing code above the graphics layer is handed to paint on, in
// place of reaching the graphics layer's state itself. A canvas is a small handle on
// the graphics state of the installed device (its surface, character cell and
// colours); each drawing operation is the fg_ routine of the same name. Whoever starts
// the device (the program's start-up, or a test's fixture) makes the canvas and passes
// it down; the layers above never name the state.
#pragma once

#include <cstddef>
#include <utility>

#include "devices/graphics.h"

class Canvas {
 public:
  // A canvas on `state`, which must be the state the graphics layer draws on
  // (fg_graphics): the fg_ routines below paint onto the device installed there.
  explicit Canvas(GraphicsState& state) : state_(&state) {}

  // The whole surface and one character cell (from (0, 0)) of the installed device.
  const Box& displaybox() const { return state_->displaybox; }
  const Box& charbox() const { return state_->charbox; }
  Colour background() const { return state_->background; }
  Colour foreground() const { return state_->foreground; }
  // The installed device, null when graphics is not running.
  Device* device() const { return state_->device; }
  // True while a vector picture is recorded from the drawing operations.
  bool recording() const { return state_->recorder != nullptr; }

  void fill_box(Colour colour, PixelMode mode, const Box& box) { fg_fill_box(colour, mode, box); }
  void fill_columns(Colour colour, PixelMode mode, int x0, const int* low, const int* high,
                    int count) {
    fg_fill_columns(colour, mode, x0, low, high, count);
  }
  void draw_box(Colour colour, PixelMode mode, LineStyle line_style, const Box& box,
                const Box& clip) {
    fg_draw_box(colour, mode, line_style, box, clip);
  }
  void draw_line(Colour colour, PixelMode mode, LineStyle line_style, const Segment& line,
                 const Box& clip) {
    fg_draw_line(colour, mode, line_style, line, clip);
  }
  void draw_lines(Colour colour, PixelMode mode, const StyledLine* lines, size_t count,
                  const Box& clip) {
    fg_draw_lines(colour, mode, lines, count, clip);
  }
  void draw_ellipse(Colour colour, PixelMode mode, const EllipseArc& arc, const Box& clip) {
    fg_draw_ellipse(colour, mode, arc, clip);
  }
  void flood_fill(int x, int y, Colour fill_colour, Colour boundary_colour) {
    fg_flood_fill(x, y, fill_colour, boundary_colour);
  }
  void draw_string(Colour colour, PixelMode mode, int rotation, int x, int y, const char* text,
                   const Box& clip) {
    fg_draw_string(colour, mode, rotation, x, y, text, clip);
  }
  Colour read_pixel(int x, int y) const { return fg_read_pixel(x, y); }
  void write_pixel(Colour colour, PixelMode mode, int x, int y) {
    fg_write_pixel(colour, mode, x, y);
  }
  SavedAreaHandle save(const Box& box) { return fg_save(box); }
  void restore(SavedAreaHandle handle) { fg_restore(std::move(handle)); }

 private:
  GraphicsState* state_;
};
