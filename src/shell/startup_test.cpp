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

// A chart read and drawn with the main menu shown leaves state in every program-wide
// record; the reset takes each back to where a new process starts.
TEST(ProgramState, ResetUndoesAWholeRun) {
  reset_program_state();
  ASSERT_TRUE(start_chart_surface(SurfaceDevice::ram));
  EXPECT_EQ(plot_box, (Box{60, 44, 660, 304}));
  const std::string text = "TITLE:Sales\nTITLEC:Year\nTITLEG:g\nTITLEG:a\n1\n2\n";
  FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ASSERT_NE(in, nullptr);
  RememberedRanges ranges;
  read_chart_description(in, "chart.txt", ranges);
  std::fclose(in);
  complete_chart(ranges);
  show_menu(menu_table[MAIN_MENU]);
  error_context = "in chart.txt";
  ASSERT_FALSE(series_list.empty());
  ASSERT_NE(x_axis_title, TitleRef{});

  reset_program_state();
  EXPECT_EQ(fg_device, nullptr);
  EXPECT_TRUE(series_list.empty());
  EXPECT_EQ(x_axis_title, TitleRef{});
  EXPECT_EQ(y_axis_title, TitleRef{});
  EXPECT_EQ(plot_box, Box{});
  EXPECT_EQ(outer_plot_box, Box{});
  for (const MenuRecord& record : menu_table) {
    EXPECT_EQ(record.shown, 0);
    EXPECT_EQ(record.saved_area, nullptr);
  }
  EXPECT_TRUE(doc.first_title.empty());
  EXPECT_EQ(doc.row_count, 0);
  EXPECT_TRUE(error_context.empty());

  // A new surface starts on the reset state.
  ASSERT_TRUE(start_chart_surface(SurfaceDevice::ram));
  EXPECT_EQ(plot_box, (Box{60, 44, 660, 304}));
  reset_program_state();
}

}  // namespace
