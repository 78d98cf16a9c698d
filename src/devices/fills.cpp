// Filled boxes and columns: fg_fill_box and fg_fill_columns.
#include <algorithm>
#include <cstdint>

#include "devices/graphics.h"
#include "devices/painter.h"
#include "devices/text_cells.h"
#include "devices/vector_picture.h"

using namespace raster;

namespace {

// fg_fill_columns on a device with rows, one byte of eight columns at a time: the
// rows where the byte's mask stays the same (between two ends of the columns' runs)
// get the mask at once. Each pixel is covered by its own column only, so this is
// the same as filling the columns one by one (the loop in fg_fill_columns), for
// inverting too.
template <BitOp Op>
void fill_columns_by_byte(uint8_t* const* rows, int x_lo, int x_hi, const int* low, const int* high,
                          int x0) {
  const Box& d = fg_graphics.displaybox;
  for (int byte = x_lo >> 3; byte <= x_hi >> 3; ++byte) {
    int lo[8], hi[8], n = 0;
    unsigned bits[8];
    int ends[16], m = 0;
    for (int x = std::max(byte * 8, x_lo); x <= std::min(byte * 8 + 7, x_hi); ++x) {
      const int a = std::max(low[x - x0], d.y1), b = std::min(high[x - x0], d.y2);
      if (a > b) continue;
      lo[n] = a;
      hi[n] = b;
      bits[n++] = 1u << (x & 7);
      ends[m++] = a;
      ends[m++] = b + 1;
    }
    if (n == 0) continue;
    std::sort(ends, ends + m);
    m = static_cast<int>(std::unique(ends, ends + m) - ends);
    for (int k = 0; k + 1 < m; ++k) {
      unsigned mask = 0;
      for (int j = 0; j < n; ++j)
        if (lo[j] <= ends[k] && hi[j] >= ends[k]) mask |= bits[j];
      if (mask == 0) continue;
      for (int y = ends[k]; y < ends[k + 1]; ++y) apply_bits<Op>(rows[y][byte], mask);
    }
  }
}

}  // namespace

void fg_fill_box(Colour colour, PixelMode mode, const Box& box) {
  const auto note = vector_note_fill_box(colour, mode, box);
  Box b;
  if (!fg_graphics.device || !cut_to_display(box, b)) return;
  if (auto* cells = fg_graphics.device->text_cells(); cells && mode == PixelMode::replace)
    drop_text_cells(*cells, b);
  Painter painter(colour, mode);
  // Narrow, tall boxes (thin bars) go column by column.
  if (b.x2 - b.x1 < b.y2 - b.y1 && b.x2 - b.x1 < 8) {
    for (int x = b.x1; x <= b.x2; ++x) painter.column(x, b.y1, b.y2);
    return;
  }
  for (int y = b.y1; y <= b.y2; ++y) painter.span(b.x1, b.x2, y);
}

void fg_fill_columns(Colour colour, PixelMode mode, int x0, const int* low, const int* high,
                     int count) {
  const auto note = vector_note_fill_columns(colour, mode, x0, low, high, count);
  if (!fg_graphics.device || count <= 0) return;
  const Box& d = fg_graphics.displaybox;
  const int x_lo = std::max(x0, d.x1);
  const int x_hi = static_cast<int>(std::min<int64_t>(int64_t{x0} + count - 1, d.x2));
  if (x_lo > x_hi) return;
  Painter painter(colour, mode);
  if (uint8_t* const* rows = painter.rows()) {
    with_op(painter.op(),
            [&]<BitOp Op>() { fill_columns_by_byte<Op>(rows, x_lo, x_hi, low, high, x0); });
    return;
  }
  for (int x = x_lo; x <= x_hi; ++x) {
    const int a = std::max(low[x - x0], d.y1), b = std::min(high[x - x0], d.y2);
    if (a <= b) painter.column(x, a, b);
  }
}
