// The series build without its scaling step: build_series is this followed by
// automatic scaling of the extremes it returns. Kept apart so the extremes can be
// checked on their own.
#pragma once

// Data extremes as handed to automatic scaling: every low at most 0, every high at
// least 0, all finite.
struct ScalingInput {
  double x_low = 0, y_low = 0, x_high = 0, y_high = 0, z_low = 0, z_high = 0;
};

struct Chart;

// How the build finds the extremes: from each table column's extremes, found in one
// pass over the table, wherever the series' rules make that the same; or point by
// point. Both give the same extremes to the bit.
enum class ExtremesPass { by_columns, by_points };

// Replaces the chart's series list for its data layout and sets the axis title
// references; returns the extremes without scaling them.
ScalingInput build_series_list(Chart& chart, ExtremesPass pass = ExtremesPass::by_columns);
