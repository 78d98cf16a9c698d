// The three series drawing operations, one per chart type.
#pragma once

#include <cstddef>

#include "devices/canvas.h"
#include "layout/chart.h"
#include "layout/series.h"

void draw_bar_series(Canvas& canvas, const Chart& chart, const Series& series);
// draw_bar_series for every series of the list in turn, with narrow bars merged into
// one fill per pixel column (BarBatch): the same picture, faster for long series.
void draw_bar_series_list(Canvas& canvas, const Chart& chart, const SeriesList& list);
void draw_scatter_series(Canvas& canvas, const Chart& chart, const Series& series);
// draw_scatter_series for every series of the list in turn, with the markers kept
// back and put down together (MarkerBatch): the same picture, faster for many points.
void draw_scatter_series_list(Canvas& canvas, const Chart& chart, const SeriesList& list);
void draw_line_series(Canvas& canvas, const Chart& chart, const Series& series);
// draw_line_series for every series of the list in turn, the segments of many series
// drawn with one device call: the same picture, faster for many short series.
// Lists of `pass_over_from` points or more (as many as a long table's) pass over the
// lines that would set no pixel, as UnchangedLines finds them; the parameter is for
// tests, which show the same with short lists.
void draw_line_series_list(Canvas& canvas, const Chart& chart, const SeriesList& list,
                           size_t pass_over_from = size_t{1} << 18);
