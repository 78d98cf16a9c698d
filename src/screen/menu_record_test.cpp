/*
 * Tests menu records on a 720 x 348 RAM screen: boxes derived from 9 x 14 character cells, where
 * show_menu puts the outline and text lines, that hide_menu puts back the saved pixels, how switch
 * words fill toggle menus' text, and how init_menu_record clamps a box and clips its text. Each
 * test starts from MenuTest's fresh chart and screen. Text rows are checked by comparing the
 * screen with the same string drawn alone on a blank screen.
 */
#include "screen/menu_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "devices/fg_ram.h"
#include "screen/menu_test_support.h"

namespace {

using menu_test::snapshot;

class MenuRecordTest : public menu_test::MenuTest {
 protected:
  // The RAM device must be running before start_screen, which places the plot boxes and menu
  // records from the canvas's display and cell boxes.
  void SetUp() override {
    MenuTest::SetUp();
    ASSERT_NE(fg_ram_start(), 0);
    start_screen();
  }
};

// The pixels of one text row (one cell high, from x to the box's right edge) of the
// screen, and the same row when only `line` is drawn at (x, y) on a blank screen
// clipped to `clip`.
struct RowPair {
  std::vector<uint8_t> shown, expected;
};
// The row is read first, then the whole display is blanked and only `line` is drawn, so after the
// call the menu's drawing is gone. The row stops at clip.x2 - 1, leaving out the outline's right
// column.
RowPair text_row(int x, int y, const char* line, const Box& clip) {
  const Box row{x, y, clip.x2 - 1, y + 13};
  RowPair pair;
  pair.shown = snapshot(row);
  fg_fill_box(graphics_canvas().background(), PixelMode::replace, graphics_canvas().displaybox());
  fg_draw_string(graphics_canvas().foreground(), PixelMode::replace, 0, x, y, line, clip);
  pair.expected = snapshot(row);
  return pair;
}

TEST_F(MenuRecordTest, MainMenuBoxAndTextLinesOnTheRamDevice) {
  // 90 = 10 cells of 9 and 84 = 6 rows of 14; the width 540 is 60 cells.
  EXPECT_EQ(screen.menu_table[MenuIndex::main].box, (Box{90, 0, 630, 84}));
  EXPECT_EQ(screen.menu_table[MenuIndex::main].save_under, 1);
  EXPECT_EQ(screen.menu_table[MenuIndex::main].shown, 0);
  // Sub-menus from their cells (cell 9 x 14).
  EXPECT_EQ(screen.menu_table[MenuIndex::files].box, (Box{162, 140, 558, 210}));
  EXPECT_EQ(screen.menu_table[MenuIndex::axes].box, (Box{117, 98, 549, 196}));

  show_menu(canvas, screen.menu_table[MenuIndex::main]);
  const Box box = screen.menu_table[MenuIndex::main].box;
  EXPECT_NE(fg_read_pixel(90, 0), graphics_canvas().background());  // outline corners
  EXPECT_NE(fg_read_pixel(630, 84), graphics_canvas().background());
  // The outline ends exactly on the box's corner, not one pixel past it.
  EXPECT_EQ(fg_read_pixel(631, 84), graphics_canvas().background());
  // Third line, 14 pixels below the second, which is 14 below the first at (99, 70).
  RowPair third = text_row(99, 42, "eXchange             Data             Key", box);
  EXPECT_EQ(third.shown, third.expected);
}

TEST_F(MenuRecordTest, FirstLineStartsOneCellInAndOneRowDown) {
  show_menu(canvas, screen.menu_table[MenuIndex::main]);
  // Line k sits at box.y2 - 14 * k. The first line is at x 99 = 90 + 9 and y 70 = 84 - 14.
  RowPair first = text_row(99, 70, "Vertical bar chart   Scatter chart    Line graph     3d",
                           screen.menu_table[MenuIndex::main].box);
  EXPECT_EQ(first.shown, first.expected);
}

TEST_F(MenuRecordTest, EmptyLineTakesItsRow) {
  // Regression menu: "ENTER Finished" is on the fourth row from the top.
  MenuRecord& menu = screen.menu_table[MenuIndex::regression];
  show_menu(canvas, menu);
  const int x = menu.box.x1 + 9, y = menu.box.y2 - 4 * 14;
  RowPair last = text_row(x, y, "ENTER Finished", menu.box);
  EXPECT_EQ(last.shown, last.expected);
}

TEST_F(MenuRecordTest, ShowThenHideRestoresExactlyThePixelsUnderneath) {
  // Crossing lines make the area under the menu uneven, so a restore from the wrong pixels would
  // show.
  for (int i = 0; i < 720; i += 3)
    fg_draw_line(graphics_canvas().foreground(), PixelMode::replace, LineStyle::solid,
                 Segment{i, 0, 719 - i, 347}, graphics_canvas().displaybox());
  const std::vector<uint8_t> before = snapshot();
  MenuRecord& menu = screen.menu_table[MenuIndex::main];
  show_menu(canvas, menu);
  EXPECT_EQ(menu.shown, 1);
  EXPECT_NE(snapshot(), before);
  hide_menu(canvas, menu);
  EXPECT_EQ(menu.shown, 0);
  EXPECT_EQ(snapshot(), before);
  // With shown already 0, no saved pixels are written back.
  hide_menu(canvas, menu);  // a second hide changes nothing
  EXPECT_EQ(snapshot(), before);
}

TEST_F(MenuRecordTest, RepaintingAToggleMenuKeepsTheSavedArea) {
  fg_fill_box(graphics_canvas().foreground(), PixelMode::replace, Box{100, 100, 300, 150});
  const std::vector<uint8_t> before = snapshot();
  MenuRecord& menu = screen.menu_table[MenuIndex::axes];
  show_menu(canvas, menu);
  // Changes a toggle so that the redraw gives different text while the menu is up.
  doc.XAXIS = 0;
  menu.draw(canvas, menu);
  hide_menu(canvas, menu);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(MenuRecordTest, SwitchWordsShowTheStateAToggleWouldGive) {
  // Any nonzero value shows "OFF" and zero shows "ON ", padded to three letters so the columns
  // stay lined up.
  EXPECT_STREQ(switch_word(1), "OFF");
  EXPECT_STREQ(switch_word(-3), "OFF");
  EXPECT_STREQ(switch_word(0), "ON ");

  doc.XAXIS = doc.YAXIS = doc.XTICKS = doc.YTICKS = doc.XSCALE = doc.YSCALE = 1;
  MenuRecord& axes = screen.menu_table[MenuIndex::axes];
  show_menu(canvas, axes);
  EXPECT_STREQ(doc.text_buffer,
               "1. Toggle X axis   OFF  2. Toggle Y axis   OFF\n"
               "3. Toggle X ticks  OFF  4. Toggle Y ticks  OFF\n"
               "5. Toggle X scale  OFF  6. Toggle Y scale  OFF\n"
               "7. Rescale X and Y\n\nENTER Finished");
  doc.XAXIS = 0;
  axes.draw(canvas, axes);
  EXPECT_EQ(std::string(doc.text_buffer).substr(0, 46),
            "1. Toggle X axis   ON   2. Toggle Y axis   OFF");
  // Formatting goes into doc.text_buffer, so the record's "%s" template survives and can be filled
  // again on every draw.
  EXPECT_NE(std::strstr(axes.text, "%s"), nullptr);  // the record's own text is kept

  struct Case {
    MenuIndex menu;
    const char* expected;
  } cases[] = {
      {MenuIndex::regression,
       "1. Toggle Y on X  ON   2. Toggle X on Y  OFF\n3. Toggle mean    ON \n\nENTER Finished"},
      {MenuIndex::key, "1. Toggle key  OFF   2. Move key\n3. Change shading\n\nENTER Finished"},
      {MenuIndex::titles,
       "1. Toggle main X title     OFF  2. Toggle main Y title  ON \n"
       "3. Toggle X titles         OFF  4. Toggle graph title   OFF\n"
       "5. Toggle floating titles  ON   6. Edit titles\n\nENTER Finished"},
  };
  doc.XONY = 1;
  doc.YTITLE = 0;
  doc.FLOATTITLES = 0;
  // Each record is redrawn through its own draw without show_menu, and only the buffer is checked.
  for (const Case& c : cases) {
    MenuRecord& r = screen.menu_table[c.menu];
    r.draw(canvas, r);
    EXPECT_STREQ(doc.text_buffer, c.expected) << static_cast<int>(c.menu);
  }
}

TEST_F(MenuRecordTest, WideBoxIsClampedAndItsTextClipped) {
  std::string line(120, 'W');  // longer than a menu line ever is
  MenuRecord key;
  // The corners are (column * 9, row * 14) and ((column + width) * 9, (row + height) * 14). Here
  // that gives 630, 308 and 900, 378, and the right and bottom edges are clamped to 719 and 347.
  init_menu_record(canvas, key, 70, 22, 30, 5, line.c_str());
  EXPECT_EQ(key.box, (Box{630, 308, 719, 347}));
  // Each edge is clamped on its own side only: a box wholly off the display keeps its
  // far edges (nothing of it is painted).
  struct Case {
    int column, row, width, height;
    Box box;
  } cases[] = {
      {-3, -2, 10, 4, {0, 0, 63, 28}},
      {100, 30, 5, 2, {900, 420, 719, 347}},
      {-10, -10, 3, 3, {0, 0, -63, -98}},
      {0, 0, 2000000000, 2000000000, {0, 0, 719, 347}},  // no overflow
  };
  for (const Case& c : cases) {
    MenuRecord r;
    init_menu_record(canvas, r, c.column, c.row, c.width, c.height, "x");
    EXPECT_EQ(r.box, c.box) << c.column << "," << c.row;
  }

  MenuRecord small;
  const std::string text = line + "\nB\nC\nD";
  // Gives 10 * 9 = 90, 10 * 14 = 140, 15 * 9 = 135 and 12 * 14 = 168. The text is wider than the
  // box and has four lines for two rows.
  init_menu_record(canvas, small, 10, 10, 5, 2, text.c_str());
  small.save_under = 0;
  show_menu(canvas, small);
  EXPECT_EQ(small.shown, 0);
  EXPECT_EQ(small.box, (Box{90, 140, 135, 168}));
  // Counts every non-background pixel on the display, so any text drawn past the clip shows up in
  // `outside`.
  int outside = 0, inside = 0;
  for (int y = 0; y <= 347; ++y)
    for (int x = 0; x <= 719; ++x) {
      const bool in_box = x >= 90 && x <= 135 && y >= 140 && y <= 168;
      if (fg_read_pixel(x, y) != graphics_canvas().background()) ++(in_box ? inside : outside);
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
}

}  // namespace
