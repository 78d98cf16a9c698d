#include "shell/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "devices/graphics.h"
#include "document/document.h"
#include "layout/scales.h"
#include "layout/series.h"
#include "platform/errors.h"
#include "screen/menu_record.h"

namespace {

// Reads `text` as "chart.txt" into the session's chart and completes it.
void read_and_complete(ChartSession& session, const std::string& text) {
  FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ASSERT_NE(in, nullptr);
  RememberedRanges ranges;
  session.chart.doc = read_chart_description(in, "chart.txt", ranges);
  std::fclose(in);
  complete_chart(session, ranges);
}

// Everything a run works on lives in its session: a second session on a new surface
// starts from nothing, whatever the first one read, drew and showed.
TEST(ChartSession, HoldsAllOfARunsState) {
  {
    ChartSession first;
    ASSERT_TRUE(start_chart_surface(first, SurfaceDevice::ram));
    EXPECT_EQ(first.chart.plot_box, (Box{60, 44, 660, 304}));
    EXPECT_EQ(first.chart.outer_plot_box, (Box{51, 30, 669, 318}));
    read_and_complete(first, "TITLE:Sales\nTITLEC:Year\nTITLEG:g\nTITLEG:a\n1\n2\n");
    show_menu(first.screen.canvas, first.screen.menu_table[MenuIndex::main]);
    EXPECT_EQ(first.chart.series_list.size(), 2u);
    EXPECT_EQ(first.chart.x_axis_title, TitleRef{TitleRef::Kind::titlec});
    EXPECT_EQ(first.chart.doc.first_title, "Sales");
    EXPECT_EQ(first.screen.menu_table[MenuIndex::main].shown, 1);
    EXPECT_NE(first.screen.menu_table[MenuIndex::main].saved_area, nullptr);
    fg_shutdown();
  }
  ChartSession second;
  EXPECT_TRUE(second.chart.series_list.empty());
  EXPECT_EQ(second.chart.x_axis_title, TitleRef{});
  EXPECT_EQ(second.chart.plot_box, Box{});
  EXPECT_TRUE(second.chart.doc.first_title.empty());
  for (const MenuRecord& record : second.screen.menu_table) {
    EXPECT_EQ(record.shown, 0);
    EXPECT_EQ(record.saved_area, nullptr);
  }
  ASSERT_TRUE(start_chart_surface(second, SurfaceDevice::ram));
  EXPECT_EQ(second.chart.plot_box, (Box{60, 44, 660, 304}));
  // The toggle menus show the switches of the session's own document.
  EXPECT_EQ(second.screen.menu_table[MenuIndex::axes].doc, &second.chart.doc);
  EXPECT_EQ(second.screen.menu_table[MenuIndex::main].doc, nullptr);
  fg_shutdown();
  error_context.clear();
}

}  // namespace
