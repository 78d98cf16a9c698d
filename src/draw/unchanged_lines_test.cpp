#include "draw/unchanged_lines.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "draw/draw_test_support.h"

namespace {

class UnchangedLinesTest : public DrawingTest {
 protected:
  // The float `steps` places from v in the order of floats.
  static float stepped(float v, int steps) {
    auto bits = std::bit_cast<int32_t>(v);
    if (bits < 0) bits = INT32_MIN - bits;  // ordered: negative floats below the positive
    bits += steps;
    if (bits < 0) bits = INT32_MIN - bits;
    return std::bit_cast<float>(bits);
  }
};

// The box turned into ranges of values must hold exactly the values whose places the
// box holds: at each edge the float that reaches it is in, the one before is out.
// Scales of every size, with a row box and a column box found from lines drawn along
// them.
TEST_F(UnchangedLinesTest, ValuesHoldExactlyThePointsTheBoxHolds) {
  const float scales[][4] = {{0, 10, -10, 10},         {0, 601, 0, 261},
                             {-3.7f, 1e5f, 1, 99.9f},  {1e-3f, 2e-3f, -1e6f, 3e6f},
                             {-250, 250, 12.5f, 13.f}, {1e4f, 1e4f + 1, -1, 1}};
  const LineStyle solid = line_style_for_shade(0);
  for (const auto& s : scales) {
    doc.MINX = s[0], doc.MAXX = s[1], doc.MINY = s[2], doc.MAXY = s[3];
    compute_scale_factors(chart);
    const ChartToDevice to_device(chart);
    for (const bool row : {true, false}) {
      clear_display();
      UnchangedLines lines(canvas, chart);
      ASSERT_TRUE(lines.ready());
      // A line off any kept line, then one that takes its row or column and lies in it.
      const DevicePoint a = row ? DevicePoint{120, 150} : DevicePoint{300, 60};
      const DevicePoint b = row ? DevicePoint{480, 150} : DevicePoint{300, 280};
      lines.note({70, 70}, {75, 90}, solid, [] {});
      lines.note(a, b, solid, [] {});
      const UnchangedLines::Bounds& box = lines.bounds();
      const UnchangedLines::Values& values = lines.values();
      ASSERT_LT(box.x_low, box.x_above);
      ASSERT_LT(values.x_low, values.x_above) << "the values were not found";
      const float mid_x = to_device.near_x((box.x_low + box.x_above) / 2);
      const float mid_y = to_device.near_y((box.y_low + box.y_above) / 2);
      auto same = [&](float x, float y) {
        const bool by_values =
            x >= values.x_low && x < values.x_above && y >= values.y_low && y < values.y_above;
        return by_values == box.inside(to_device.exact(x, y));
      };
      ASSERT_TRUE(box.inside(to_device.exact(mid_x, mid_y)));
      for (const float edge : {values.x_low, values.x_above})
        for (int k = -3; k <= 3; ++k)
          EXPECT_TRUE(same(stepped(edge, k), mid_y)) << "x " << stepped(edge, k);
      for (const float edge : {values.y_low, values.y_above})
        for (int k = -3; k <= 3; ++k)
          EXPECT_TRUE(same(mid_x, stepped(edge, k))) << "y " << stepped(edge, k);
    }
  }
}

}  // namespace
