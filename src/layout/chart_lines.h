// Styled lines: device lines in the line style of a shade index, and lines given in
// chart units. Every chart line (axes, ticks, series, mean and regression lines) is
// drawn through these, clipped to the outer plot box.
#pragma once

// The effective shade index: SHADE when it is not 0, else the record's own index.
int effective_shade(int own_shade);

// Line style of a shade index for lines: below 3 solid (0), else ((t - 3) mod 8) + 1.
int line_style_for_shade(int shade);

// A device line in the foreground colour, replace mode, in the line style of `shade`,
// clipped to the outer plot box.
void draw_styled_line(int x1, int y1, int x2, int y2, int shade);

// A line in chart units: both ends mapped to the device and truncated toward zero.
void draw_chart_line(float x1, float y1, float x2, float y2, int shade);
