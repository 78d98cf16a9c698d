#include "devices/font.h"

const Font& font_for_cell_height(int cell_height) {
  if (cell_height >= font_8x16.height) return font_8x16;
  if (cell_height >= font_8x14.height) return font_8x14;
  return font_8x8;
}
