// Shading: markers, bars with hatch patterns and their 3-D depth edges.
#pragma once

#include "devices/graphics.h"

// Hatch pattern k (0..7): byte (x mod 8) is the column, bit 0x80 >> (y mod 8) the pixel.
extern const unsigned char HATCH_PATTERNS[8][8];

// The marker of a shade index centred on a device point (nothing when the centre lies
// outside the outer plot box).
void draw_marker(int x, int y, int shade);
void draw_chart_marker(float x, float y, int shade);

// One bar: cut to the plot box (in place), cleared, filled/hatched, outlined, and in
// 3-D given depth edges and a filled side face.
void shade_box(Box& box, int shade);
void shade_chart_box(float x1, float y1, float x2, float y2, int shade);
