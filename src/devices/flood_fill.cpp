// Flood fill: fg_flood_fill, span by span from a stack of seeds.
#include <cstdint>
#include <vector>

#include "devices/graphics.h"
#include "devices/painter.h"
#include "devices/painter_caches.h"
#include "devices/vector_picture.h"

using namespace raster;

void fg_flood_fill(int x, int y, int fill_colour, int boundary_colour) {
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

  struct Seed {
    int x, y;
  };
  std::vector<Seed> stack;
  stack.push_back({x, y});
  while (!stack.empty()) {
    const Seed s = stack.back();
    stack.pop_back();
    if (!open(s.x, s.y)) continue;
    int left = s.x, right = s.x;
    while (left > d.x1 && open(left - 1, s.y)) --left;
    while (right < d.x2 && open(right + 1, s.y)) ++right;
    if (!fill_closes)
      for (int px = left; px <= right; ++px) at(px, s.y) = mark;
    painter.span(left, right, s.y);
    // One seed for every run of open pixels next to the span, above and below.
    for (int ny : {s.y - 1, s.y + 1}) {
      if (ny < d.y1 || ny > d.y2) continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        if (o && !in_run) stack.push_back({px, ny});
        in_run = o;
      }
    }
  }
}
