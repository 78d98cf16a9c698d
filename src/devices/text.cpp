// Text: fg_draw_string, glyph by glyph from the font, in four quarter turns.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "devices/font.h"
#include "devices/graphics.h"
#include "devices/painter.h"
#include "devices/text_cells.h"
#include "devices/utf8.h"
#include "devices/vector_picture.h"

using namespace raster;

namespace {
struct Box64 {
  int64_t x1, y1, x2, y2;
};
}  // namespace

void fg_draw_string(Colour colour, PixelMode mode, int rotation, int x, int y, const char* text,
                    const Box& clip) {
  const auto note = vector_note_draw_string(colour, mode, rotation, x, y, text, clip);
  Box c;
  if (!fg_graphics.device || !text || !cut_to_display(clip, c)) return;
  const int cw = fg_graphics.charbox.width();
  const int ch = fg_graphics.charbox.height();
  if (cw <= 0 || ch <= 0) return;
  const Font& font = font_for_cell_height(ch);
  const int rows = std::min(font.height, ch);
  const int columns = std::min(font.width, cw);
  const int q = (rotation % 4 + 4) % 4;
  Painter painter(colour, mode);
  std::vector<TextCell>* cells =
      q == 0 && colour == fg_graphics.foreground && mode == PixelMode::replace
          ? fg_graphics.device->text_cells()
          : nullptr;

  const std::string_view all(text);
  size_t at = 0;
  for (int64_t i = 0; at < all.size(); ++i) {
    // One glyph per character: a UTF-8 sequence is one, any other byte shows its
    // 8-bit glyph.
    const auto byte = static_cast<unsigned char>(all[at]);
    const TextChar character =
        byte < 0x80 ? TextChar{byte, true, 1} : next_text_char(all.substr(at));
    at += character.length;
    // The device box of this character's cell: a cell beyond the clip box in the
    // direction of writing ends the text, one elsewhere outside it is skipped.
    const int64_t u0 = i * cw, u1 = u0 + columns - 1;
    const int64_t v0 = ch - rows, v1 = ch - 1;
    Box64 cell;
    switch (q) {
      case 0:
        cell = {x + u0, y + v0, x + u1, y + v1};
        break;
      case 1:
        cell = {x - v1, y + u0, x - v0, y + u1};
        break;
      case 2:
        cell = {x - u1, y - v1, x - u0, y - v0};
        break;
      default:
        cell = {x + v0, y - u1, x + v1, y - u0};
        break;
    }
    const bool beyond = (q == 0 && cell.x1 > c.x2) || (q == 1 && cell.y1 > c.y2) ||
                        (q == 2 && cell.x2 < c.x1) || (q == 3 && cell.y2 < c.y1);
    if (beyond) break;
    if (cell.x2 < c.x1 || cell.x1 > c.x2 || cell.y2 < c.y1 || cell.y1 > c.y2) continue;
    if (cells) {
      // A byte that is no UTF-8 shows a glyph of the 8-bit set: as text it is unknown.
      const char32_t code = character.is_byte && character.code >= 0x80
                                ? U'\uFFFD'
                                : static_cast<char32_t>(character.code);
      const TextCell t{static_cast<int>(x + i * cw), y, code};
      if (cell_centre_in(t, c)) {
        drop_text_cells(*cells, {t.x, t.y, t.x + cw - 1, t.y + ch - 1});
        cells->push_back(t);
      }
    }
    const uint8_t* glyph = character.is_byte
                               ? font.rows + static_cast<size_t>(character.code) * font.height
                               : font.glyph(character.code);
    for (int r = 0; r < rows; ++r) {
      const uint8_t bits = glyph[r];
      if (bits == 0) continue;
      const int64_t v = ch - 1 - r;  // glyph row 0 is the top of the cell
      for (int a = 0; a < columns; ++a) {
        if (!(bits & (0x80 >> a))) continue;
        const int64_t u = i * cw + a;
        int64_t px, py;
        switch (q) {
          case 0:
            px = x + u;
            py = y + v;
            break;
          case 1:
            px = x - v;
            py = y + u;
            break;
          case 2:
            px = x - u;
            py = y - v;
            break;
          default:
            px = x + v;
            py = y - u;
            break;
        }
        if (c.contains(px, py)) painter.pixel(static_cast<int>(px), static_cast<int>(py));
      }
    }
  }
  if (q != 0 && colour == fg_graphics.foreground && mode == PixelMode::replace)
    fg_graphics.device->turned_text(x, y, q, text);
}
