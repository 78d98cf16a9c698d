// The built-in bitmap fonts: 256 codes of 8-pixel-wide glyphs (Latin-1 placement,
// codes without a glyph blank), generated into font_data.cpp by tools/gen_font.py.
#pragma once

#include <cstdint>

struct Font {
  int width;            // always 8
  int height;           // rows per glyph
  const uint8_t* rows;  // 256 * height bytes; glyph c, row r (0 = top) at c * height + r;
                        // the leftmost pixel is the most significant bit
  // Row r (0 = top) of the glyph of `code`.
  uint8_t row(unsigned char code, int r) const { return rows[code * height + r]; }
};

extern const Font font_8x8;
extern const Font font_8x14;  // the face of fg_ram's 9 x 14 character cell
extern const Font font_8x16;

// The face for a character cell `cell_height` pixels high: the tallest that fits,
// the 8 x 8 face for smaller cells.
const Font& font_for_cell_height(int cell_height);
