/*
 * Checks build_key_text and draw_key on a DrawingTest fixture whose character cells are 9 pixels
 * wide and 14 high, as the box sizes below bear out. Each test fills the document, rebuilds the
 * key, then reads back the chart's key fields, the key_box menu record, or the pixels draw_key
 * set. The placement cases depend on an out-of-range KEYPOS keeping the previous cell, so their
 * order matters.
 */
#include "draw/key.h"

#include <gtest/gtest.h>

#include <string>

#include "draw/draw_test_support.h"

namespace {

class KeyTest : public DrawingTest {
 protected:
  // The Region example: GRC with columns North, South and West.
  void region_table() {
    doc.first_titleg = "Region";
    set_table({{4, 5, 6}, {1, 2, 3}}, {"North", "South", "West"});
  }
};

// Width is the longest of the stripped heading (Region, 6) and the raw titles (North and South,
// 5), plus 6, giving 12. Height is 2 × 3 entries + 1 = 7 rows, so the box is 12 × 9 = 108 pixels
// wide and 7 × 14 = 98 high.
TEST_F(KeyTest, RegionKeyTextWidthAndPlacement) {
  region_table();
  doc.KEYPOS = 2;
  build_key_text(chart, screen);
  EXPECT_EQ(chart.key_text, "    Region\n    North\n\n    South\n\n    West\n\n    ");
  EXPECT_EQ(chart.key_entry_count, 3);
  EXPECT_EQ(chart.key_width, 12);
  EXPECT_EQ(chart.key_column, 57);
  // KEYPOS 2 is top right. Its row is 304 / 14 - 2 × 3 - 1 = 14.71, cut to 14.
  EXPECT_EQ(chart.key_row, 14);
  const MenuRecord& box = screen.menu_table[MenuIndex::key_box];
  EXPECT_EQ(box.box, (Box{513, 196, 621, 294}));
  EXPECT_EQ(box.width, 12);
  EXPECT_EQ(box.height, 7);
  EXPECT_EQ(box.save_under, 0);
  EXPECT_STREQ(box.text, chart.key_text.c_str());
}

TEST_F(KeyTest, PlacementForEveryKeypos) {
  region_table();
  EXPECT_EQ(chart.key_column, 10);  // start state
  EXPECT_EQ(chart.key_row, 15);
  struct Case {
    int keypos, column, row;
  };
  // Out-of-range positions keep the last placement.
  const Case cases[] = {{0, 10, 15}, {1, 10, 14}, {2, 57, 14}, {9, 57, 14},
                        {3, 10, 2},  {4, 57, 2},  {-1, 57, 2}, {5, 33, 9}};
  // Each case starts from the one before it. KEYPOS 0 keeps the fixture's 10, 15; KEYPOS 9 keeps
  // KEYPOS 2's 57, 14; and -1 keeps KEYPOS 4's 57, 2.
  for (const Case& c : cases) {
    doc.KEYPOS = c.keypos;
    build_key_text(chart, screen);
    EXPECT_EQ(chart.key_column, c.column) << "KEYPOS " << c.keypos;
    EXPECT_EQ(chart.key_row, c.row) << "KEYPOS " << c.keypos;
    EXPECT_EQ(screen.menu_table[MenuIndex::key_box].column, c.column);
    EXPECT_EQ(screen.menu_table[MenuIndex::key_box].row, c.row);
  }
}

TEST_F(KeyTest, TallKeyRowTruncatesTowardZeroAndBoxIsClamped) {
  std::vector<TitleSlot> titles(20, TitleSlot{"T"});
  set_table({std::vector<float>(20, 1.0f)}, titles);
  doc.KEYPOS = 1;
  build_key_text(chart, screen);
  // 304 / 14 - 40 - 1 = -19.29: toward zero, not down.
  EXPECT_EQ(chart.key_row, -19);
  // Twenty entries need 41 rows starting at row -19. Even so, the record's box starts at pixel 0
  // and ends 22 cells down.
  EXPECT_EQ(screen.menu_table[MenuIndex::key_box].box.y1, 0);
  EXPECT_EQ(screen.menu_table[MenuIndex::key_box].box.y2, 22 * 14);
}

TEST_F(KeyTest, GroupedLayoutsStripTitlesButCountRawLengths) {
  struct Case {
    const char* name;
    DataLayout layout;
    std::string text;
    int width;
  };
  doc.first_titleg = "  Region";
  doc.TITLEC = "Quarter";
  set_table({{1, 2, 3}, {4, 5, 6}}, {"   Wide", std::nullopt, "\t "});
  doc.row_titles = {"Q1", std::nullopt};
  // GRC's width comes from the raw "   Wide" (7 + 6 = 13), and GCR's from the stripped "Quarter"
  // (7 + 6 = 13). The tab title strips to nothing, and the absent one becomes a single blank.
  const Case cases[] = {
      // Heading counts stripped, titles raw: "   Wide" is 7, the blank title 2.
      {"GRC", DataLayout::grc, "    Region\n    Wide\n\n     \n\n    \n\n    ", 13},
      {"GCR", DataLayout::gcr, "    Quarter\n    Q1\n\n     \n\n    ", 13},
  };
  for (const Case& c : cases) {
    doc.data_layout = c.layout;
    build_key_text(chart, screen);
    EXPECT_EQ(chart.key_text, c.text) << c.name;
    EXPECT_EQ(chart.key_width, c.width) << c.name;
    EXPECT_EQ(chart.key_entry_count, c.layout == DataLayout::grc ? 3 : 2) << c.name;
  }
}

TEST_F(KeyTest, LayoutsWithoutKeyAndXYPairs) {
  set_table({{1, 2, 3}}, {"Age", "Height", "Weight"});
  doc.first_titleg = "Person";
  struct Case {
    const char* name;
    DataLayout layout;
    std::vector<XYPair> pairs;
    std::string text;
    int count, width;
  };
  // XY widths add both raw title lengths plus 11, so Height v. Age gives 6 + 3 + 11 = 20. No pairs
  // leaves 0 + 11, and exactly one pair falls through to the No key text.
  const Case cases[] = {
      {"GR", DataLayout::gr, {}, "No key ", 0, 8},
      {"GC", DataLayout::gc, {}, "No key ", 0, 8},
      {"XY one pair", DataLayout::xy, {{0, 1, -1}}, "No key ", 0, 8},
      {"XY no pairs", DataLayout::xy, {}, " \n    ", 0, 11},
      {"XY two pairs",
       DataLayout::xy,
       {{0, 1, -1}, {0, 2, -1}},
       " \n    Height v. Age\n\n    Weight v. Age\n\n    ",
       2,
       20},
      // A pair naming a column that does not exist shows the absent blank.
      {"XY missing column",
       DataLayout::xy,
       {{0, 1, -1}, {7, 2, -1}},
       " \n    Height v. Age\n\n    Weight v.  \n\n    ",
       2,
       20},
  };
  for (const Case& c : cases) {
    doc.data_layout = c.layout;
    doc.xy_pairs = c.pairs;
    build_key_text(chart, screen);
    EXPECT_EQ(chart.key_text, c.text) << c.name;
    EXPECT_EQ(chart.key_entry_count, c.count) << c.name;
    EXPECT_EQ(chart.key_width, c.width) << c.name;
  }
}

TEST_F(KeyTest, OnlyTheFirstHundredEntriesGetText) {
  std::vector<TitleSlot> titles;
  for (int i = 0; i < 150; ++i) titles.push_back("C" + std::to_string(i));
  set_table({std::vector<float>(150, 1.0f)}, titles);
  build_key_text(chart, screen);
  EXPECT_EQ(chart.key_entry_count, 150);
  EXPECT_NE(chart.key_text.find("    C99\n"), std::string::npos);
  EXPECT_EQ(chart.key_text.find("C100"), std::string::npos);
  // Only C0 to C99 are written into the text, but the record is sized for all 150 entries: 2 × 150
  // + 1 = 301 rows.
  EXPECT_EQ(screen.menu_table[MenuIndex::key_box].height, 301);
}

TEST_F(KeyTest, KeyOffPaintsNothingButKeepsPlacement) {
  region_table();
  doc.KEY = 0;
  build_key_text(chart, screen);
  clear_display();
  draw_key(chart, screen);
  // With KEY off, draw_key returns before show_menu. build_key_text still updates the placement
  // and the count.
  EXPECT_EQ(count_drawn(graphics_canvas().displaybox()), 0);
  EXPECT_EQ(chart.key_column, 57);
  EXPECT_EQ(chart.key_entry_count, 3);
}

// The samples of the Region key at KEYPOS 2 sit at x = 522, y = 266, 238, 210.
TEST_F(KeyTest, BarSamplesFollowShade) {
  region_table();
  build_key_text(chart, screen);
  clear_display();
  draw_key(chart, screen);
  // The box outline.
  EXPECT_TRUE(drawn(513, 250));
  EXPECT_TRUE(drawn(621, 250));
  EXPECT_TRUE(drawn(560, 196));
  EXPECT_TRUE(drawn(560, 294));
  // Each sample is outlined, two cells wide and one high, in its own hatch pattern.
  for (int y : {266, 238, 210}) {
    // x is the box's left edge 513 plus one cell, 522. y is the box bottom 294 less 28 per entry.
    // The bar runs to 522 + 18 = 540 and to y + 14, so 541 stays clear.
    EXPECT_TRUE(drawn(522, y + 7)) << y;
    EXPECT_TRUE(drawn(540, y + 7)) << y;
    EXPECT_TRUE(drawn(530, y)) << y;
    EXPECT_TRUE(drawn(530, y + 14)) << y;
    EXPECT_FALSE(drawn(541, y + 7)) << y;
  }
  const Box first{523, 267, 539, 279}, second{523, 239, 539, 251};
  EXPECT_NE(picture(first), picture(second));

  doc.SHADE = 2;  // every sample solid
  clear_display();
  draw_key(chart, screen);
  // Each outline encloses 523 to 539 (17 pixels) across 13 rows.
  for (int y : {266, 238, 210}) EXPECT_EQ(count_drawn({523, y + 1, 539, y + 13}), 17 * 13) << y;
}

TEST_F(KeyTest, ScatterAndLineSamples) {
  set_table({{1, 2, 3}}, {"Age", "Height", "Weight"});
  doc.data_layout = DataLayout::xy;
  doc.xy_pairs = {{0, 1, -1}, {0, 2, -1}};
  doc.chart_type = ChartType::scatter;
  doc.SHADE = 5;  // square markers, line style 3 (E4E4: first pixel drawn)
  build_key_text(chart, screen);
  struct Case {
    const char* name;
    ChartType chart_type;
    int mean;
    bool marker, line;
  };
  const Case cases[] = {
      {"scatter", ChartType::scatter, 0, true, false},
      {"scatter with mean", ChartType::scatter, 1, true, true},
      {"line", ChartType::line, 0, false, true},
  };
  // Two entries 20 cells wide: the box starts at x = 441, so the samples at x = 450.
  ASSERT_EQ(screen.menu_table[MenuIndex::key_box].box, (Box{441, 224, 621, 294}));
  // MEAN brings in the line sample only for the XY scatter key; the line chart draws it whatever
  // MEAN holds.
  for (const Case& c : cases) {
    doc.chart_type = c.chart_type;
    doc.MEAN = c.mean;
    clear_display();
    draw_key(chart, screen);
    // Entry 0: marker centred on (459, 273); the line runs from (450, 259) to (477, 286).
    EXPECT_EQ(drawn(457, 273), c.marker) << c.name;  // left side of the square
    EXPECT_EQ(drawn(450, 259), c.line) << c.name;
    EXPECT_EQ(drawn(450, 231), c.line) << c.name;  // entry 1
  }
  // Outside XY the scatter key has markers only.
  doc.chart_type = ChartType::scatter;
  doc.MEAN = 1;
  doc.data_layout = DataLayout::grc;
  doc.first_titleg = "Person";
  build_key_text(chart, screen);
  clear_display();
  draw_key(chart, screen);
  // In GRC a line sample would begin at 522, 259, and MEAN alone does not bring it.
  EXPECT_FALSE(drawn(522, 259));
}

TEST_F(KeyTest, OddShadesAndChartTypesDrawSoundly) {
  region_table();
  build_key_text(chart, screen);
  // Chart types outside bar, scatter and line reach draw_key_sample's default and draw no sample.
  // Every pairing must still paint the box outline.
  for (int chart_type : {0, 1, 2, 7, -1}) {
    for (int shade : {-5, -1, 1, 2, 11, 1000000, 2147483647}) {
      doc.chart_type = static_cast<ChartType>(chart_type);
      doc.SHADE = shade;
      clear_display();
      draw_key(chart, screen);
      EXPECT_TRUE(drawn(513, 250)) << chart_type << " " << shade;
    }
  }
}

}  // namespace
