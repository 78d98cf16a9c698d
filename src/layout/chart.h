// The chart being laid out and drawn: its document and everything worked out from it
// for one surface (series, axis title references, plot boxes, scales and key). Layout
// and drawing take the chart they work on as a parameter; the program keeps one.
#pragma once

#include <string>
#include <vector>

#include "devices/graphics.h"
#include "document/document.h"
#include "layout/series.h"

struct Chart {
  ChartDocument doc;

  // The series list, in build order; replaced whole by every build.
  SeriesList series_list;
  // The titles that serve as main X and main Y title (set on every build).
  TitleRef x_axis_title;
  TitleRef y_axis_title;

  // Device box onto which the axis ranges are mapped, and the same box grown by one
  // character cell on every side (clip box of chart lines and markers). Set when the
  // surface is started.
  Box plot_box;
  Box outer_plot_box;

  // z range (not part of the file) and the three pixels-per-unit factors.
  float z_minimum = 0, z_maximum = 0, z_increment = 0;
  float x_pixels_per_unit = 0, y_pixels_per_unit = 0, z_pixels_per_unit = 0;

  // The key (legend): its text, N entries, width W in character cells, and the cell
  // where its box was last placed.
  std::string key_text;
  int key_entry_count = 0;
  int key_width = 0;
  int key_column = 10, key_row = 15;
};
