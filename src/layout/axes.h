// Axes, ticks and number labels on the plot box.
#pragma once

#include "devices/canvas.h"

struct Chart;

// Decimals of number labels for an increment: 0 to 5, more only for increments below
// 1e-5 (whose logarithm alone asks for more); 0 for an increment that is not positive.
int label_decimals(float increment);

// Draws the axes, ticks and labels the switches ask for. Loops always end.
void draw_axes(Canvas& canvas, const Chart& chart);
