// The scan-line walk shared by the flood fill and the vector recorder's copy of it.
#pragma once

#include <vector>

#include "devices/graphics.h"

namespace raster {

// Walks the region of pixels for which open(x, y) holds, connected to (x, y) across
// edges, inside `bounds`: for each horizontal run found it calls on_span(left, right,
// y) once, before looking for open runs above and below it, so on_span may close the
// run (fill or mark it) and the walk never finds it again. `open` must turn false for
// a pixel once its run has been handed out, or the walk does not end.
template <typename Open, typename OnSpan>
void walk_spans(const Box& bounds, int x, int y, Open&& open, OnSpan&& on_span) {
  struct Seed {
    int x, y;
  };
  std::vector<Seed> stack{{x, y}};
  while (!stack.empty()) {
    const Seed s = stack.back();
    stack.pop_back();
    if (!open(s.x, s.y)) continue;
    int left = s.x, right = s.x;
    while (left > bounds.x1 && open(left - 1, s.y)) --left;
    while (right < bounds.x2 && open(right + 1, s.y)) ++right;
    on_span(left, right, s.y);
    // One seed for every run of open pixels next to the span, above and below.
    for (int ny : {s.y - 1, s.y + 1}) {
      if (ny < bounds.y1 || ny > bounds.y2) continue;
      bool in_run = false;
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        if (o && !in_run) stack.push_back({px, ny});
        in_run = o;
      }
    }
  }
}

}  // namespace raster
