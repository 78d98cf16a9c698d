#include "devices/vector_picture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "devices/picture_file.h"
#include "devices/svg_writer.h"
#include "devices/test_support.h"
#include "devices/vector_file.h"
#include "devices/vector_geometry.h"

using namespace vector_picture;

namespace {

class VectorTest : public RamTest {
 protected:
  // Records what `draw` does on the RAM device.
  template <typename Draw>
  Recording record(Draw draw) {
    Recorder r;
    fg_graphics.recorder = &r;
    draw();
    fg_graphics.recorder = nullptr;
    return std::move(r.recording());
  }
};

TEST(VectorGeometry, LineStylesBecomeRunsOfPixels) {
  EXPECT_TRUE(dash_runs(static_cast<LineStyle>(0)).empty());
  EXPECT_TRUE(dash_runs(static_cast<LineStyle>(9)).empty());  // no such style: drawn solid
  EXPECT_EQ(dash_runs(static_cast<LineStyle>(1)), (std::vector<int>{10, 6}));  // 0xFFC0
  EXPECT_EQ(dash_runs(static_cast<LineStyle>(3)),
            (std::vector<int>{3, 2, 1, 2, 3, 2, 1, 2}));                                  // 0xE4E4
  EXPECT_EQ(dash_runs(static_cast<LineStyle>(5)), (std::vector<int>{8, 2, 1, 2, 1, 2}));  // 0xFF24
  EXPECT_EQ(dash_runs(static_cast<LineStyle>(8)), (std::vector<int>{1, 7, 1, 7}));        // 0x8080
  // A diagonal dashed line: its ends move out half a step, each step sqrt 2 long.
  const Stroke s = line_stroke({0, 0, 10, 10}, static_cast<LineStyle>(2), 100);
  EXPECT_TRUE(s.dashed);
  EXPECT_DOUBLE_EQ(s.from.x, 0);
  EXPECT_DOUBLE_EQ(s.from.y, 100);
  EXPECT_DOUBLE_EQ(s.to.x, 11);
  EXPECT_DOUBLE_EQ(s.to.y, 89);
  EXPECT_DOUBLE_EQ(s.step, std::sqrt(2.0));
}

TEST(VectorGeometry, ARegionOfOneRunPerRowBecomesOnePolygon) {
  // A slanted band: the steps of its sides straighten into two edges each.
  std::vector<Span> band;
  for (int y = 0; y < 8; ++y) band.push_back({y, 10 + y, 14 + y});
  std::vector<Point> polygon;
  ASSERT_TRUE(region_outline(band, 100, 0.75, polygon));
  EXPECT_EQ(polygon.size(), 4u);
  // Two runs in a row, or a gap between rows: not one polygon.
  EXPECT_FALSE(region_outline({{0, 0, 2}, {0, 5, 6}}, 100, 0.75, polygon));
  EXPECT_FALSE(region_outline({{0, 0, 2}, {2, 0, 2}}, 100, 0.75, polygon));
}

TEST_F(VectorTest, EachOperationIsNotedOnceAndTheWholeFillStartsAfresh) {
  const Recording r = record([] {
    fg_draw_line(Colour::foreground, PixelMode::replace, LineStyle::solid, {0, 0, 5, 5},
                 fg_graphics.displaybox);
    fg_fill_box(fg_graphics.background, PixelMode::replace, fg_graphics.displaybox);
    // Clipped, the box's edges are drawn as lines: noted as the box's four edges only.
    fg_draw_box(Colour::foreground, PixelMode::replace, static_cast<LineStyle>(2), {10, 10, 30, 20},
                {0, 0, 25, 100});
    fg_fill_box(Colour::foreground, PixelMode::invert, {40, 40, 50, 50});
    fg_fill_box(static_cast<Colour>(7), PixelMode::replace,
                {40, 40, 50, 50});  // no such colour: no pixels
  });
  ASSERT_EQ(r.items.size(), 5u);
  EXPECT_EQ(r.items[0].kind, Kind::rect);
  EXPECT_EQ(r.items[0].paint, Paint::paper);
  const Segment edges[] = {{10, 10, 25, 10}, {10, 20, 25, 20}, {10, 11, 10, 19}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.items[1 + i].kind, Kind::line);
    EXPECT_EQ(r.items[1 + i].style, 2);
    EXPECT_EQ(r.items[1 + i].line, edges[i]);
  }
  // The right edge lies outside the clip box: left out. Then the inverted box.
  EXPECT_EQ(r.items[4].kind, Kind::rect);
  EXPECT_EQ(r.items[4].paint, Paint::invert);
  EXPECT_EQ(r.items[4].box, (Box{40, 40, 50, 50}));
}

TEST_F(VectorTest, AFloodFillIsNotedAsThePixelsItFills) {
  fg_draw_box(Colour::foreground, PixelMode::replace, LineStyle::solid, {0, 0, 6, 4},
              fg_graphics.displaybox);
  const Recording r = record([] { fg_flood_fill(3, 2, Colour::foreground, Colour::foreground); });
  ASSERT_EQ(r.items.size(), 1u);
  ASSERT_EQ(r.items[0].kind, Kind::region);
  const std::vector<Span>& spans = r.regions[r.items[0].index];
  ASSERT_EQ(spans.size(), 3u);
  for (int y = 1; y <= 3; ++y) {
    EXPECT_EQ(spans[y - 1].y, y);
    EXPECT_EQ(spans[y - 1].x1, 1);
    EXPECT_EQ(spans[y - 1].x2, 5);
  }
  EXPECT_TRUE(on(3, 2));  // and the pixels are filled as always
}

TEST_F(VectorTest, TextIsNotedInRunsOfShownCellsAsValidUtf8) {
  const int cw = fg_graphics.charbox.width();
  const Recording r = record([cw] {
    // The second character's cell lies outside the clip box: two runs.
    fg_draw_string(Colour::foreground, PixelMode::replace, 0, 0, 0, "a<b&\x01\xE9",
                   {0, 0, 719, 347});
    fg_draw_string(Colour::foreground, PixelMode::replace, 1, 100, 100, "up",
                   fg_graphics.displaybox);
    fg_draw_string(Colour::foreground, PixelMode::replace, 0, 0, 200, "xyz", {0, 0, cw - 1, 347});
    fg_draw_string(Colour::foreground, PixelMode::replace, 0, 0, 200, "xyz",
                   {cw, 0, 3 * cw - 1, 347});
  });
  ASSERT_EQ(r.items.size(), 4u);
  EXPECT_EQ(r.texts[r.items[0].index], "a<b&\xEF\xBF\xBD\xC3\xA9");
  EXPECT_EQ(r.items[1].rotation, 1);
  EXPECT_EQ(r.texts[r.items[2].index], "x");
  EXPECT_EQ(r.texts[r.items[3].index], "yz");
  EXPECT_EQ(r.items[3].box.x1, cw);
  EXPECT_EQ(shown_text("T\xB0 \x7F"), "T\xC2\xB0 \xEF\xBF\xBD");

  Recording titled = r;
  titled.title = "Sales & <costs> \"2024\"";
  const std::string svg = svg_document(titled);
  EXPECT_NE(svg.find("<title>Sales &amp; &lt;costs&gt; &quot;2024&quot;</title>"),
            std::string::npos);
  EXPECT_NE(svg.find(">a&lt;b&amp;\xEF\xBF\xBD\xC3\xA9</text>"), std::string::npos);
  EXPECT_NE(svg.find("rotate(-90)"), std::string::npos);
}

TEST_F(VectorTest, WithoutAPictureSourceNothingIsWritten) {
  vector_picture::Recording r;
  EXPECT_FALSE(record_picture(nullptr, r));
  const PictureSource nothing;
  EXPECT_FALSE(record_picture(&nothing, r));
  errno = 0;
  EXPECT_EQ(write_picture("never.svg"), 0);
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
