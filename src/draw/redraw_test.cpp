#include "draw/redraw.h"

#include <gtest/gtest.h>

#include "draw/draw_test_support.h"

namespace {

class RedrawTest : public DrawingTest {
 protected:
  // GRC, two rows of three columns: automatic scaling gives x 0..8 (75.125 pixels per
  // unit) and y 0..6 (43.5 per unit).
  void two_by_three() {
    doc.first_titleg = "Region";
    set_table({{4, 5, 6}, {1, 2, 3}}, {"North", "South", "West"});
  }
  std::string whole_picture() { return picture(graphics_canvas().displaybox()); }
};

TEST_F(RedrawTest, GroupedBarsStandAtTheirPositions) {
  two_by_three();
  doc.KEY = 0;
  doc.SHADE = 1;  // hollow bars
  rebuild_series_and_key(chart, screen);
  ASSERT_EQ(doc.MAXX, 8);
  ASSERT_EQ(doc.MAXY, 6);
  redraw_chart(chart, screen);
  // Row 0 covers x 0.5..3.5 (device 97..322), row 1 covers 4.5..7.5 (398..623); the
  // bars of a group share their edges (172, 247 and 473, 548).
  struct Bar {
    int x1, x2, top;
  };
  const Bar bars[] = {{97, 172, 218}, {172, 247, 261}, {247, 322, 304},
                      {398, 473, 87}, {473, 548, 131}, {548, 623, 174}};
  for (const Bar& b : bars) {
    EXPECT_TRUE(drawn(b.x1, 80)) << b.x1;
    EXPECT_TRUE(drawn(b.x2, 80)) << b.x2;
    EXPECT_TRUE(drawn((b.x1 + b.x2) / 2, b.top)) << b.x1;
    EXPECT_FALSE(drawn((b.x1 + b.x2) / 2, 80)) << b.x1;  // hollow
    if (b.top < 304) {
      EXPECT_FALSE(drawn((b.x1 + b.x2) / 2, b.top + 1)) << b.x1;
    }
  }
  // One empty unit between the groups, and nothing left of the first bar.
  EXPECT_FALSE(drawn(323, 80));
  EXPECT_FALSE(drawn(397, 80));
  EXPECT_FALSE(drawn(96, 80));
}

TEST_F(RedrawTest, KeyBoxOfTheRegionChart) {
  two_by_three();
  rebuild_series_and_key(chart, screen);
  redraw_chart(chart, screen);
  EXPECT_EQ(screen.menu_table[MenuIndex::key_box].box, (Box{513, 196, 621, 294}));
  for (int x : {513, 560, 621}) {
    EXPECT_TRUE(drawn(x, 196)) << x;
    EXPECT_TRUE(drawn(x, 294)) << x;
  }
  // The box is filled before its text: its last row is empty.
  EXPECT_FALSE(drawn(600, 200));
  // Below it the last bar of row 1 (x 548..623, up to 174).
  EXPECT_TRUE(drawn(548, 100));
}

// Series are painted after the axes but before the titles and the key: a floating title
// inside a hollow bar survives the bar's clearing, and the key box blanks the solid bars
// it covers.
TEST_F(RedrawTest, TitlesAndKeyPaintOverTheSeries) {
  two_by_three();
  doc.KEYPOS = 1;  // top left, over the bars of row 0
  doc.XTITLES = 0;
  rebuild_series_and_key(chart, screen);
  const Box key = screen.menu_table[MenuIndex::key_box].box;
  ASSERT_EQ(key, (Box{90, 196, 198, 294}));

  doc.SHADE = 2;  // solid bars
  redraw_chart(chart, screen);
  EXPECT_TRUE(drawn(180, 150));   // a solid bar below the key
  EXPECT_FALSE(drawn(180, 200));  // the key's empty last row over that bar
  EXPECT_FALSE(drawn(120, 250));

  // Inside the hollow bars of row 1 (398..623, all at least up to y = 87).
  doc.SHADE = 1;
  const Box inside_row_1{400, 46, 470, 86};
  redraw_chart(chart, screen);
  ASSERT_EQ(count_drawn(inside_row_1), 0);
  doc.floating_titles.push_back({0.6f, 0.05f, 0, "XX"});
  redraw_chart(chart, screen);
  EXPECT_GT(count_drawn(inside_row_1), 0);
}

TEST_F(RedrawTest, ChartTypesRedrawTheSameSeriesWithoutRebuild) {
  two_by_three();
  doc.KEY = 0;
  rebuild_series_and_key(chart, screen);
  redraw_chart(chart, screen);
  const std::string bars = whole_picture();

  // The data table changes but nothing is rebuilt: the picture still shows the series.
  set_table_rows(doc, {{1, 1, 1}, {1, 1, 1}});
  redraw_chart(chart, screen);
  EXPECT_EQ(whole_picture(), bars);

  doc.chart_type = ChartType::scatter;
  redraw_chart(chart, screen);
  const std::string scatter = whole_picture();
  EXPECT_NE(scatter, bars);
  doc.chart_type = ChartType::line;
  redraw_chart(chart, screen);
  EXPECT_NE(whole_picture(), scatter);
  EXPECT_NE(whole_picture(), bars);
  doc.chart_type = ChartType::bar;
  redraw_chart(chart, screen);
  EXPECT_EQ(whole_picture(), bars);
}

TEST_F(RedrawTest, EmptySeriesListDrawsOnlyTheKeyBox) {
  doc.first_titleg = "Region";
  set_table({}, {"North", "South"});
  doc.first_title = "A title that is not drawn";
  doc.floating_titles.push_back({0.5f, 0.3f, 0, "Nor this one"});
  rebuild_series_and_key(chart, screen);
  ASSERT_TRUE(chart.series_list.empty());
  redraw_chart(chart, screen);
  const Box key = screen.menu_table[MenuIndex::key_box].box;
  EXPECT_GT(count_drawn(key), 0);
  EXPECT_EQ(count_drawn_outside(key), 0);

  doc.KEY = 0;
  redraw_chart(chart, screen);
  EXPECT_EQ(count_drawn(graphics_canvas().displaybox()), 0);
}

TEST_F(RedrawTest, ChartTypeOutsideTheTableDrawsNoSeries) {
  two_by_three();
  doc.KEY = 0;
  doc.XTITLES = 0;
  rebuild_series_and_key(chart, screen);
  doc.chart_type = ChartType::bar;
  redraw_chart(chart, screen);
  const int with_bars = count_drawn(graphics_canvas().displaybox());
  for (int type : {3, -1, 1000}) {
    doc.chart_type = static_cast<ChartType>(type);
    redraw_chart(chart, screen);
    EXPECT_LT(count_drawn(graphics_canvas().displaybox()), with_bars) << type;
    EXPECT_FALSE(drawn(130, 100)) << type;  // inside the first bar
  }
}

TEST_F(RedrawTest, MainMenuStaysShownAndSavesTheNewChart) {
  two_by_three();
  rebuild_series_and_key(chart, screen);
  redraw_chart(chart, screen);
  const std::string bar_chart = whole_picture();

  MenuRecord& menu = screen.menu_table[MenuIndex::main];
  show_menu(canvas, menu);
  ASSERT_EQ(menu.shown, 1);
  doc.chart_type = ChartType::line;
  redraw_chart(chart, screen);
  EXPECT_EQ(menu.shown, 1);
  const std::string line_chart_with_menu = whole_picture();
  hide_menu(canvas, menu);
  const std::string line_chart = whole_picture();
  EXPECT_NE(line_chart, bar_chart);
  EXPECT_NE(line_chart, line_chart_with_menu);

  // Hidden, it stays hidden; the picture is the same line chart.
  redraw_chart(chart, screen);
  EXPECT_EQ(menu.shown, 0);
  EXPECT_EQ(whole_picture(), line_chart);
}

}  // namespace
