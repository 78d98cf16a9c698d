// SVG pictures: a recording written as an SVG 1.1 document of the display's size, in
// drawing order; pixels filled as rectangles and polygons, lines as strokes (line
// styles as dash arrays), hatch patterns as 8 x 8 tiles, ellipses as ellipses and text
// as text in a bold monospace font (as heavy as the built-in one). Inverting operations
// are drawn white in the difference blend mode, which inverts black and white exactly
// as the pixels are inverted.
#pragma once

#include <string>

#include "devices/vector_picture.h"

std::string svg_document(const vector_picture::Recording& recording);

// The font the text asks for, first choice first.
extern const char* const VECTOR_FONT_FAMILY;
// The font size (in pixels) whose capitals are as tall as the built-in font's, no wider
// than a character cell.
double vector_font_size(const vector_picture::TextMetrics& metrics);
// Where a glyph of that size starts in its cell (centred on the built-in glyph).
double vector_glyph_offset(const vector_picture::TextMetrics& metrics);
