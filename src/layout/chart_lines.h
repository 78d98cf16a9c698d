// Styled lines: device lines in the line style of a shade index, and lines given in
// chart units. Every chart line (axes, ticks, series, mean and regression lines) is
// drawn through these, clipped to the outer plot box.
#pragma once

#include <vector>

#include "devices/graphics.h"

// The effective shade index: SHADE when it is not 0, else the record's own index.
int effective_shade(int own_shade);

// Line style of a shade index for lines: below 3 solid (0), else ((t - 3) mod 8) + 1.
int line_style_for_shade(int shade);

// A device line in the foreground colour, replace mode, in the line style of `shade`,
// clipped to the outer plot box.
void draw_styled_line(int x1, int y1, int x2, int y2, int shade);

// A line in chart units: both ends mapped to the device and truncated toward zero.
void draw_chart_line(float x1, float y1, float x2, float y2, int shade);

// A chart point mapped to the device and truncated toward zero, as draw_chart_line
// maps each end.
struct DevicePoint {
  int x = 0, y = 0;
};
DevicePoint chart_point_on_device(float x, float y);

// Lines gathered for draw_styled_lines: each is drawn as draw_styled_line would.
void add_styled_line(std::vector<StyledLine>& lines, DevicePoint a, DevicePoint b, int shade);

// draw_styled_line for every gathered line in turn (same pixels, one device call).
void draw_styled_lines(const std::vector<StyledLine>& lines);
