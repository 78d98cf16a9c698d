// The built-in bitmap fonts: 256 codes of 8-pixel-wide glyphs (Latin-1 placement,
// codes without a glyph blank) and a table of the face's further characters,
// generated into font_data.cpp by tools/gen_font.py.
#pragma once

#include <cstddef>
#include <cstdint>

struct Font {
  int width;                    // always 8
  int height;                   // rows per glyph
  const uint8_t* rows;          // 256 * height bytes; glyph c, row r (0 = top) at c * height + r;
                                // the leftmost pixel is the most significant bit
  const uint32_t* extra_codes;  // further code points, ascending; U+FFFD among them
  const uint8_t* extra_rows;    // their glyphs, height bytes each, in the same order
  size_t extra_count;

  // Row r (0 = top) of the glyph of `code`.
  uint8_t row(unsigned char code, int r) const { return rows[code * height + r]; }

  // The rows of the glyph for a Unicode code point: the Latin-1 table for ASCII and
  // U+00A0..U+00FF, the further table for the rest, and the replacement glyph
  // (U+FFFD) for a character the face does not have.
  const uint8_t* glyph(uint32_t code_point) const;
};

extern const Font font_8x8;
extern const Font font_8x14;  // the face of fg_ram's 9 x 14 character cell
extern const Font font_8x16;

// The face for a character cell `cell_height` pixels high: the tallest that fits,
// the 8 x 8 face for smaller cells.
const Font& font_for_cell_height(int cell_height);
