/*
 * Maps a Unicode code point to its glyph rows and picks the tallest face that fits a cell height.
 * ASCII and U+00A0..U+00FF index the 256-code table directly; other code points are
 * binary-searched in the ascending extra table.
 */
#include "devices/font.h"

#include <algorithm>

namespace {

constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

}  // namespace

const uint8_t* Font::glyph(uint32_t code_point) const {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return rows + code_point * height;
  }
  const uint32_t* end = extra_codes + extra_count;
  const uint32_t* found = std::lower_bound(extra_codes, end, code_point);
  if (found == end || *found != code_point) {
    // A code point the face lacks, including U+0080..U+009F, gets the glyph at U+FFFD's position
    // in the extra table.
    found = std::lower_bound(extra_codes, end, REPLACEMENT_CHARACTER);
  }
  return extra_rows + (found - extra_codes) * height;
}

const Font& font_for_cell_height(int cell_height) {
  if (cell_height >= font_8x16.height) return font_8x16;
  if (cell_height >= font_8x14.height) return font_8x14;
  return font_8x8;
}
