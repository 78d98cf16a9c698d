// The graphics layer's life: the current device, installing and shutting it down,
// single pixels, and the abort for a failed check. The drawing routines live beside
// this file, one job each: clip.cpp (the clipper), painter.h (rows or pixels),
// line_raster.cpp (the plain line walk) and line_runs.cpp (its run form on rows),
// column_canvas.cpp and stamp.cpp (batches and markers on rows), lines.cpp, ellipse.cpp,
// fills.cpp, flood_fill.cpp, text.cpp and saved_area.cpp (the fg_ operations).
#include "devices/graphics.h"

#include <cstdio>
#include <utility>

#include "devices/painter_caches.h"
#include "devices/vector_picture.h"
#include "platform/errors.h"

constinit GraphicsState fg_graphics;

void PainterCachesDeleter::operator()(PainterCaches* caches) const {
  delete caches;
}

void Device::fill_span(Colour colour, PixelMode mode, int x1, int x2, int y) {
  for (int x = x1; x <= x2; ++x) write_pixel(colour, mode, x, y);
}

void Device::fill_column(Colour colour, PixelMode mode, int x, int y1, int y2) {
  for (int y = y1; y <= y2; ++y) write_pixel(colour, mode, x, y);
}

void fg_install(std::unique_ptr<Device> device, Box display, Box charbox, Colour background,
                Colour foreground, int identification) {
  fg_shutdown();
  GraphicsState& g = fg_graphics;
  g.caches.reset();
  g.installed = std::move(device);
  g.device = g.installed.get();
  g.displaybox = display;
  g.charbox = charbox;
  g.background = background;
  g.foreground = foreground;
  g.display = g.device ? identification : 0;
  set_display_shutdown(fg_shutdown);
}

void fg_shutdown() {
  // Detach first so that a failure inside the device's shut-down cannot come back here.
  std::unique_ptr<Device> device = std::move(fg_graphics.installed);
  fg_graphics.device = nullptr;
  fg_graphics.caches.reset();
  fg_graphics.display = 0;
  if (device) device->shutdown();
}

Colour fg_read_pixel(int x, int y) {
  return fg_graphics.device ? fg_graphics.device->read_pixel(x, y) : Colour::background;
}

void fg_write_pixel(Colour colour, PixelMode mode, int x, int y) {
  const auto note = vector_note_write_pixel(colour, mode, x, y);
  if (fg_graphics.device) fg_graphics.device->write_pixel(colour, mode, x, y);
}

void fg_abort(const char* condition, const char* file, int line) {
  fg_shutdown();
  std::printf("FG ABORT - FATAL ERROR:\r\n%s\r\nIn %s line %d", condition, file, line);
  std::fflush(stdout);
  exit_program(1);
}
