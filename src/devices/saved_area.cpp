// Saved areas: fg_save copies the pixels (and text cells) of a box, fg_restore puts
// them back.
#include <cstdint>
#include <memory>
#include <new>

#include "devices/graphics.h"
#include "devices/painter.h"
#include "devices/text_cells.h"
#include "devices/vector_picture.h"

using namespace raster;

// Copies the box, cut to the display, into a new area; with no device or a box wholly off the
// display it returns an empty area, and null only when memory runs out.
SavedAreaHandle fg_save(const Box& box) {
  try {
    auto area = std::make_unique<SavedArea>();
    Box b;
    if (!fg_graphics.device || !cut_to_display(box, b)) {
      // x2 < x1 marks the area empty, and fg_restore returns early on it.
      area->box = {0, 0, -1, -1};  // nothing to put back
      return area;
    }
    area->box = b;
    const size_t width = static_cast<size_t>(b.width());
    // Pixels are kept row by row from b.y1, b.width() per row, so pixel (x, y) sits at (y - b.y1)
    // * width + (x - b.x1).
    area->pixels.resize(width * static_cast<size_t>(b.height()));
    uint8_t* const* rows = device_rows();
    size_t i = 0;
    for (int y = b.y1; y <= b.y2; ++y)
      for (int x = b.x1; x <= b.x2; ++x)
        area->pixels[i++] = static_cast<uint8_t>(pixel_colour(rows, x, y));
    // A text cell is kept when its centre lies inside the box.
    if (const auto* cells = fg_graphics.device->text_cells())
      for (const TextCell& t : *cells)
        if (cell_centre_in(t, b)) area->text.push_back(t);
    return area;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void fg_restore(SavedAreaHandle handle) {
  const auto note = vector_note_restore(handle.get());
  if (!handle || !fg_graphics.device) return;
  const Box& b = handle->box;
  if (b.x2 < b.x1 || b.y2 < b.y1) return;
  const size_t width = static_cast<size_t>(b.width());
  // A pixel count that does not match the box leaves the display untouched.
  if (handle->pixels.size() != width * static_cast<size_t>(b.height())) return;
  Box visible;
  // Only the part of the saved box inside the current display is drawn; row and column offsets
  // stay relative to b.
  if (!cut_to_display(b, visible)) return;
  if (auto* cells = fg_graphics.device->text_cells()) {
    drop_text_cells(*cells, visible);
    cells->insert(cells->end(), handle->text.begin(), handle->text.end());
  }
  for (int y = visible.y1; y <= visible.y2; ++y) {
    const uint8_t* row = &handle->pixels[static_cast<size_t>(y - b.y1) * width];
    // Runs of one colour go back as one span.
    int x = visible.x1;
    while (x <= visible.x2) {
      const uint8_t colour = row[x - b.x1];
      int end = x;
      while (end < visible.x2 && row[end + 1 - b.x1] == colour) ++end;
      Painter(static_cast<Colour>(colour), PixelMode::replace).span(x, end, y);
      x = end + 1;
    }
  }
}
