// LineRuns is the run arithmetic both the row walk and the column canvas draw with: its
// runs, laid end to end, must be the plain walk's pixels in the walk's order.
#include "devices/line_runs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// The walk of raster_line's plain form, pixel by pixel.
Pixels walk(const Segment& l) {
  Pixels out;
  int x = l.x1, y = l.y1;
  const int dx = std::abs(l.x2 - l.x1), dy = -std::abs(l.y2 - l.y1);
  const int sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    out.emplace_back(x, y);
    if (x == l.x2 && y == l.y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return out;
}

// The runs of LineRuns, pixel by pixel; with skip the first pixel stepped over.
Pixels runs_of(const Segment& l, bool skip) {
  Pixels out;
  raster::LineRuns runs(l);
  if (skip) runs.skip_pixel();
  while (runs.remaining() > 0) {
    const int run = runs.run();
    EXPECT_GE(run, 1);
    for (int k = 0; k < run; ++k) {
      const int along = runs.along() + k * runs.along_step();
      out.push_back(runs.steep() ? std::pair{runs.across(), along}
                                 : std::pair{along, runs.across()});
    }
    EXPECT_EQ(runs.steep() ? runs.x() : runs.y(), runs.across());
    runs.advance(run);
  }
  return out;
}

TEST(LineRuns, RunsAreThePixelWalkAtEverySlope) {
  for (int dx = -40; dx <= 40; ++dx) {
    for (int dy = -40; dy <= 40; ++dy) {
      const Segment l = {100, 200, 100 + dx, 200 + dy};
      const Pixels expected = walk(l);
      ASSERT_EQ(runs_of(l, false), expected) << dx << "," << dy;
      if (expected.size() > 1) {
        ASSERT_EQ(runs_of(l, true), Pixels(expected.begin() + 1, expected.end()))
            << dx << "," << dy;
      }
    }
  }
}

TEST(LineRuns, LongNearlyUprightAndNearlyLevelLines) {
  for (const Segment& l : {Segment{0, 0, 1, 719}, Segment{3, 700, 0, 0}, Segment{0, 5, 719, 0},
                           Segment{719, 0, 0, 347}, Segment{10, 10, 11, 12}})
    EXPECT_EQ(runs_of(l, false), walk(l));
}

}  // namespace
