/*
 * Gathers the device's row pointers for device_rows(), recording the display box first so they are
 * not gathered again until it changes.
 */
#include "devices/painter.h"

namespace raster {

void gather_device_rows(DeviceRows& kept) {
  kept.known = true;
  kept.rows.clear();
  const Box& d = fg_graphics.displaybox;
  kept.box = d;
  if (fg_graphics.device && d.x1 == 0 && d.y1 == 0 && d.x2 >= 0 && d.y2 >= 0) {
    kept.rows.reserve(static_cast<size_t>(d.y2) + 1);
    for (int y = 0; y <= d.y2; ++y) {
      uint8_t* row = fg_graphics.device->row_bits(y);
      // One missing row empties the list, so table stays null and painters use the plain path.
      if (!row) {
        kept.rows.clear();
        break;
      }
      kept.rows.push_back(row);
    }
  }
  kept.table = kept.rows.empty() ? nullptr : kept.rows.data();
}

}  // namespace raster
