// Shared set-up for the drawing tests: the RAM device with the program's plot boxes and
// menu records, a fresh document, and small helpers that look at pixels.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "document/document.h"
#include "draw/key.h"
#include "layout/scales.h"
#include "layout/series.h"
#include "screen/menu_record.h"

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
    plot_box = compute_plot_box(fg_displaybox);
    outer_plot_box = compute_outer_plot_box(plot_box, fg_charbox);
    init_menu_table();
    reset_document();
    reset_scales();
    reset_key();
    clear_series_list();
    doc.chart_type = CHART_BAR;
    doc.data_layout = LAYOUT_GRC;
  }
  void TearDown() override {
    for (MenuRecord& record : menu_table) hide_menu(record);
    clear_series_list();
    reset_key();
    fg_shutdown();
  }

  static void clear_display() {
    fg_fill_box(fg_background, FG_MODE_REPLACE, FG_MASK_ALL, fg_displaybox);
  }

  static bool drawn(int x, int y) { return fg_read_pixel(x, y) != fg_background; }

  // Rows of '#' (drawn) and '.' for the box, top row first.
  static std::string picture(const Box& box) {
    std::string rows;
    for (int y = box.y2; y >= box.y1; --y) {
      for (int x = box.x1; x <= box.x2; ++x) rows += drawn(x, y) ? '#' : '.';
      rows += '\n';
    }
    return rows;
  }

  static int count_drawn(const Box& box) {
    int count = 0;
    for (int y = box.y1; y <= box.y2; ++y)
      for (int x = box.x1; x <= box.x2; ++x) count += drawn(x, y);
    return count;
  }

  // Sets drawn pixels outside `inside` (within the display).
  static int count_drawn_outside(const Box& inside) {
    int count = 0;
    for (int y = fg_displaybox.y1; y <= fg_displaybox.y2; ++y)
      for (int x = fg_displaybox.x1; x <= fg_displaybox.x2; ++x) {
        bool in = x >= inside.x1 && x <= inside.x2 && y >= inside.y1 && y <= inside.y2;
        if (!in) count += drawn(x, y);
      }
    return count;
  }

  // A GRC table: rows of cells, with column titles (the first TITLEG is the heading).
  static void set_table(const std::vector<std::vector<float>>& rows,
                        const std::vector<TitleSlot>& column_titles) {
    doc.column_count = static_cast<int>(column_titles.size());
    doc.column_titles = column_titles;
    doc.data = rows;
    doc.row_count = static_cast<int>(rows.size());
    doc.row_titles.assign(rows.size() < 100 ? rows.size() : 100, std::nullopt);
  }
};
