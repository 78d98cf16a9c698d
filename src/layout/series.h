// Series construction: turns the data table into the series list according to the
// data layout, with each series' mean and regression lines, hands the extremes to
// automatic scaling, and chooses the main X and Y titles. Reads the chart document.
#pragma once

#include <vector>

#include "document/document.h"

struct Point {
  float x = 0, y = 0, z = 0;
  int shade = 0;  // shade index, 3 or more
};

struct LineRecord {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int shade = 0;
  bool valid = true;  // false when the line has no defined coordinates (not drawn)
};

struct Series {
  int point_count = 0;
  std::vector<Point> points;
  TitleRef name;             // names the series (row or column title slot, or absent)
  float label_position = 0;  // x of the category label
  LineRecord YONX, XONY, MEAN;
};

struct Chart;

// Replaces the chart's series list for its data layout, runs automatic scaling on the
// extremes and sets the axis title references.
void build_series(Chart& chart);

// Empties the series list.
void clear_series_list(Chart& chart);
