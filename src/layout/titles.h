// Text of the chart: rotated text over an erased box, its chart-unit and
// title-coordinate front ends, and the placement of the main titles and floating titles.
#pragma once

#include "devices/canvas.h"

struct Chart;

// Erases the box the text will occupy (cut to the display) and draws it turned by
// quarter turns of `rotation` degrees. Empty or null text draws nothing.
void draw_rotated_text(Canvas& canvas, int x, int y, int rotation, const char* text);

// At (x, y) in chart units.
void draw_chart_text(Canvas& canvas, const Chart& chart, float x, float y, int rotation,
                     const char* text);

// At (x, y) in title coordinates (plot box 0..1 across, 0..0.6 up).
void draw_title_text(Canvas& canvas, const Chart& chart, float x, float y, int rotation,
                     const char* text);

// Main X title, main Y title, the two title lines and the floating titles, as their
// switches ask.
void draw_titles(Canvas& canvas, const Chart& chart);
