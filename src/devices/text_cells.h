// The text cells of devices that keep them (see Device::text_cells): the upright
// characters in the foreground still on the surface, which fills, restores and text
// drawn over them take away.
#pragma once

#include <vector>

#include "devices/graphics.h"

namespace raster {

// True when the centre of the character cell at t lies inside `b`.
inline bool cell_centre_in(const TextCell& t, const Box& b) {
  const Box& cell = fg_graphics.charbox;
  return b.contains(t.x + (cell.x2 - cell.x1 + 1) / 2, t.y + (cell.y2 - cell.y1 + 1) / 2);
}

// Drops the cells whose centre lies inside `b`.
inline void drop_text_cells(std::vector<TextCell>& cells, const Box& b) {
  std::erase_if(cells, [&](const TextCell& t) { return cell_centre_in(t, b); });
}

}  // namespace raster
