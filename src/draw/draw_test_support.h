// Shared set-up for the drawing tests: the RAM device with the program's plot boxes and
// menu records, a fresh document, and small helpers that look at pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "devices/canvas_testing.h"
#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "document/document.h"
#include "document/table_testing.h"
#include "draw/key.h"
#include "layout/chart.h"
#include "layout/chart_canvas_test_support.h"
#include "layout/scales.h"
#include "layout/series.h"
#include "screen/menu_record.h"

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(chart_canvas::start_ram_surface(chart));
    init_menu_table(screen, doc);
    doc.chart_type = ChartType::bar;
    doc.data_layout = DataLayout::grc;
  }
  void TearDown() override { chart_canvas::end_surface(); }

  Chart chart;
  ChartDocument& doc = chart.doc;
  Screen screen{graphics_canvas()};
  Canvas& canvas = screen.canvas;

  static void clear_display() {
    fg_fill_box(graphics_canvas().background(), PixelMode::replace, graphics_canvas().displaybox());
  }

  static bool drawn(int x, int y) { return fg_read_pixel(x, y) != graphics_canvas().background(); }

  // Rows of '#' (drawn) and '.' for the box, top row first.
  static std::string picture(const Box& box) { return chart_canvas::picture(box); }

  static int count_drawn(const Box& box) { return chart_canvas::count_set(box); }

  // Sets drawn pixels outside `inside` (within the display).
  static int count_drawn_outside(const Box& inside) {
    int count = 0;
    for (int y = graphics_canvas().displaybox().y1; y <= graphics_canvas().displaybox().y2; ++y)
      for (int x = graphics_canvas().displaybox().x1; x <= graphics_canvas().displaybox().x2; ++x) {
        bool in = x >= inside.x1 && x <= inside.x2 && y >= inside.y1 && y <= inside.y2;
        if (!in) count += drawn(x, y);
      }
    return count;
  }

  // A GRC table: rows of cells, with column titles (the first TITLEG is the heading).
  void set_table(const std::vector<std::vector<float>>& rows,
                 const std::vector<TitleSlot>& column_titles) {
    doc.column_count = static_cast<int>(column_titles.size());
    doc.column_titles = column_titles;
    set_table_rows(doc, rows);
    doc.row_titles.assign(rows.size() < 100 ? rows.size() : 100, std::nullopt);
  }
};
