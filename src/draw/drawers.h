// The three series drawing operations, one per chart type.
#pragma once

#include "layout/series.h"

void draw_bar_series(const Series& series);
void draw_scatter_series(const Series& series);
void draw_line_series(const Series& series);
