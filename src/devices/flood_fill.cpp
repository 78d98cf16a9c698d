// Flood fill: fg_flood_fill, span by span from a stack of seeds.
#include <cstdint>
#include <vector>

#include "devices/graphics.h"
#include "devices/painter.h"
#include "devices/painter_caches.h"
#include "devices/span_walk.h"
#include "devices/vector_picture.h"

using namespace raster;

void fg_flood_fill(int x, int y, Colour fill_colour, Colour boundary_colour) {
  const auto note = vector_note_flood_fill(x, y, fill_colour, boundary_colour);
  if (!fg_graphics.device) return;
  const Box d = fg_graphics.displaybox;
  if (!d.contains(x, y)) return;
  const int64_t width = static_cast<int64_t>(d.x2) - d.x1 + 1;
  const int64_t height = static_cast<int64_t>(d.y2) - d.y1 + 1;
  Painter painter(fill_colour, PixelMode::replace);
  uint8_t* const* rows = painter.rows();
  // Pixels already filled must not be visited twice. When filling makes a pixel read
  // as the boundary colour (always so on a device with rows, when the fill colour is
  // the boundary colour), the pixel itself says so; otherwise the marks remember.
  const BitOp op = rows ? painter.op() : BitOp::none;
  const bool fill_closes = (op == BitOp::set && boundary_colour == fg_graphics.foreground) ||
                           (op == BitOp::clear && boundary_colour == fg_graphics.background);
  FillMarks& fill_marks = painter_caches().fill_marks;
  if (!fill_closes) fill_marks.begin(static_cast<size_t>(width * height));
  const uint32_t mark = fill_marks.current;
  auto at = [&](int px, int py) -> uint32_t& {
    return fill_marks.marks[static_cast<size_t>((py - d.y1) * width + (px - d.x1))];
  };
  auto open = [&](int px, int py) {
    return (fill_closes || at(px, py) != mark) && pixel_colour(rows, px, py) != boundary_colour;
  };

  walk_spans(d, x, y, open, [&](int left, int right, int py) {
    if (!fill_closes)
      for (int px = left; px <= right; ++px) at(px, py) = mark;
    painter.span(left, right, py);
  });
}
