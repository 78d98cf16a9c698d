// The three series drawing operations, one per chart type.
#pragma once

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
void draw_line_series_list(Canvas& canvas, const Chart& chart, const SeriesList& list);
