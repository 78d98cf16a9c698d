// Lines, polylines and box outlines: fg_draw_line, fg_draw_lines, fg_draw_box. Each
// clips, returns early when nothing is left, then draws through raster_line; long
// batches on rows go through the column canvas and markers through a stamp.
#include "devices/column_canvas.h"
#include "devices/graphics.h"
#include "devices/line_raster.h"
#include "devices/painter.h"
#include "devices/stamp.h"
#include "devices/vector_picture.h"

using namespace raster;

void fg_draw_box(Colour colour, PixelMode mode, LineStyle line_style, const Box& box,
                 const Box& clip) {
  const auto note = vector_note_draw_box(colour, mode, line_style, box, clip);
  // Each pixel of the outline is drawn once, so that an inverted outline stays whole.
  const Box b = normalized(box);
  Box c;
  if (!fg_graphics.device || !cut_to_display(clip, c)) return;
  if (c.contains(b.x1, b.y1) && c.contains(b.x2, b.y2)) {
    // No edge needs clipping: the same lines as below, without clipping each.
    Painter painter(colour, mode);
    const uint16_t pattern = style_mask(line_style);
    raster_line(painter, pattern, {b.x1, b.y1, b.x2, b.y1}, false);
    if (b.y2 != b.y1) raster_line(painter, pattern, {b.x1, b.y2, b.x2, b.y2}, false);
    if (b.y2 - b.y1 >= 2) {
      raster_line(painter, pattern, {b.x1, b.y1 + 1, b.x1, b.y2 - 1}, false);
      if (b.x2 != b.x1) raster_line(painter, pattern, {b.x2, b.y1 + 1, b.x2, b.y2 - 1}, false);
    }
    return;
  }
  fg_draw_line(colour, mode, line_style, {b.x1, b.y1, b.x2, b.y1}, clip);
  if (b.y2 != b.y1) fg_draw_line(colour, mode, line_style, {b.x1, b.y2, b.x2, b.y2}, clip);
  if (b.y2 - b.y1 >= 2) {
    fg_draw_line(colour, mode, line_style, {b.x1, b.y1 + 1, b.x1, b.y2 - 1}, clip);
    if (b.x2 != b.x1)
      fg_draw_line(colour, mode, line_style, {b.x2, b.y1 + 1, b.x2, b.y2 - 1}, clip);
  }
}

void fg_draw_line(Colour colour, PixelMode mode, LineStyle line_style, const Segment& line,
                  const Box& clip) {
  const auto note = vector_note_draw_line(colour, mode, line_style, line, clip);
  Box c;
  if (!fg_graphics.device || !cut_to_display(clip, c)) return;
  Segment l = line;
  const bool whole = c.contains(l.x1, l.y1) && c.contains(l.x2, l.y2);
  if (!whole && !clip_line(l, c)) return;
  Painter painter(colour, mode);
  raster_line(painter, style_mask(line_style), l, false);
}

void fg_draw_lines(Colour colour, PixelMode mode, const StyledLine* lines, size_t count,
                   const Box& clip) {
  const auto note = vector_note_draw_lines(colour, mode, lines, count, clip);
  Box c;
  if (!fg_graphics.device || count == 0 || !cut_to_display(clip, c)) return;
  Painter painter(colour, mode);
  if (painter.rows() && count >= kCanvasBatch) {
    draw_lines_on_canvas(painter, lines, count, c);
    return;
  }
  if (painter.rows() && painter.op() != BitOp::none && count <= kStampLines &&
      draw_lines_stamped(painter, lines, count, c))
    return;
  for (size_t i = 0; i < count; ++i) {
    Segment l = lines[i].line;
    const bool whole = c.contains(l.x1, l.y1) && c.contains(l.x2, l.y2);
    if (!whole && !clip_line(l, c)) continue;
    raster_line(painter, style_mask(lines[i].line_style), l, false);
  }
}
