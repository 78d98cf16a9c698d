/*
 * Records drawing operations as items in a Recording while the device draws. Each Recorder hook
 * returns at once when quiet. Otherwise it maps colour and mode to ink, paper or invert through
 * the one-bit rules and cuts its box to the display. It then appends a rect, line, ellipse,
 * region, text or pattern item; text, fill runs and patterns live in side lists that the items
 * index. Every hook that runs returns a Note built on quiet_, and flood fills share the scratch
 * rows in filled_.
 */
#include "devices/vector_picture.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "devices/bit_ops.h"
#include "devices/font.h"
#include "devices/span_walk.h"
#include "devices/utf8.h"

namespace vector_picture {

namespace {

Box normalized(const Box& b) {
  return {std::min(b.x1, b.x2), std::min(b.y1, b.y2), std::max(b.x1, b.x2), std::max(b.y1, b.y2)};
}

// The part of `box` (any corner order) inside the display; false when none.
bool cut_to_display(const Box& box, Box& out) {
  const Box b = normalized(box);
  const Box& d = fg_graphics.displaybox;
  out = {std::max(b.x1, d.x1), std::max(b.y1, d.y1), std::min(b.x2, d.x2), std::min(b.y2, d.y2)};
  return out.x1 <= out.x2 && out.y1 <= out.y2;
}

bool inside(const Box& b, int64_t x, int64_t y) {
  return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

// How the built-in font sits in a character cell: its glyphs take the top rows of the
// cell and the left columns; the capital H gives the baseline and the cap height.
TextMetrics metrics_of_cell(const Box& charbox) {
  TextMetrics m;
  // A width or height below 1 is taken as 1, so the font lookup and the sizes stay positive.
  m.cell_width = std::max(1, charbox.width());
  m.cell_height = std::max(1, charbox.height());
  const Font& font = font_for_cell_height(m.cell_height);
  const int rows = std::min(font.height, m.cell_height);
  m.columns = std::min(font.width, m.cell_width);
  int top = -1, bottom = -1;
  for (int r = 0; r < rows; ++r) {
    // Rows of H with any bit set mark the capital; the baseline counts the cell rows after the
    // last one. Example: a cell 12 high with H on rows 2..8 gives baseline 3 and cap height 7.
    if (font.row('H', r) == 0) continue;
    if (top < 0) top = r;
    bottom = r;
  }
  // A font with no pixels in H gets baseline 0 and the whole glyph height as its cap height.
  if (top < 0) {
    m.baseline = 0;
    m.cap_height = rows;
  } else {
    m.baseline = m.cell_height - 1 - bottom;
    m.cap_height = bottom - top + 1;
  }
  return m;
}

// A character as text: control characters and anything that is no character become
// U+FFFD (they have no place in XML).
char32_t shown_code(const TextChar& c) {
  const uint32_t code = c.code;
  if (code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0xD800 && code < 0xE000) ||
      code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF)
    return U'\uFFFD';
  return static_cast<char32_t>(code);
}

}  // namespace

std::string shown_text(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const TextChar c = byte < 0x80 ? TextChar{byte, true, 1} : next_text_char(text.substr(at));
    at += c.length;
    append_utf8(out, shown_code(c));
  }
  return out;
}

Recorder::Recorder() {
  // Width and height come from the display box's far corner plus one, counting from 0.
  recording_.width = fg_graphics.displaybox.x2 + 1;
  recording_.height = fg_graphics.displaybox.y2 + 1;
  recording_.text = metrics_of_cell(fg_graphics.charbox);
}

bool Recorder::paint_of(Colour colour, PixelMode mode, Paint& paint) const {
  // bit_op folds colour and mode against the current background and foreground; none gives false,
  // and the caller records nothing.
  switch (one_bit::bit_op(colour, mode, fg_graphics.background, fg_graphics.foreground)) {
    case one_bit::BitOp::set:
      paint = Paint::ink;
      return true;
    case one_bit::BitOp::clear:
      paint = Paint::paper;
      return true;
    case one_bit::BitOp::invert:
      paint = Paint::invert;
      return true;
    case one_bit::BitOp::none:
      break;
  }
  return false;
}

void Recorder::add_rect(Paint paint, const Box& box) {
  Item item;
  item.kind = Kind::rect;
  item.paint = paint;
  item.box = box;
  recording_.items.push_back(item);
}

void Recorder::add_line(Paint paint, LineStyle line_style, const Segment& line, const Box& c) {
  Segment l = line;
  // Lines wholly inside skip clip_line; a line clipped away entirely records nothing.
  const bool whole = inside(c, l.x1, l.y1) && inside(c, l.x2, l.y2);
  if (!whole && !clip_line(l, c)) return;
  // A line of a single pixel becomes a one-pixel rect.
  if (l.x1 == l.x2 && l.y1 == l.y2) {
    add_rect(paint, {l.x1, l.y1, l.x1, l.y1});
    return;
  }
  Item item;
  item.kind = Kind::line;
  item.paint = paint;
  const int style = static_cast<int>(line_style);
  // Styles outside 0..8 are recorded as style 0.
  item.style = static_cast<uint8_t>(style >= 0 && style <= 8 ? style : 0);
  item.line = l;
  recording_.items.push_back(item);
}

Note Recorder::fill_box(Colour colour, PixelMode mode, const Box& box) {
  if (quiet()) return Note();
  Paint paint;
  Box b;
  if (fg_graphics.device && paint_of(colour, mode, paint) && cut_to_display(box, b)) {
    // A fill of the whole display in one colour covers everything drawn so far.
    if (paint != Paint::invert && b == fg_graphics.displaybox) {
      recording_.items.clear();
      recording_.texts.clear();
      recording_.regions.clear();
    }
    add_rect(paint, b);
  }
  return Note(&quiet_);
}

Note Recorder::fill_columns(Colour colour, PixelMode mode, int x0, const int* low, const int* high,
                            int count) {
  if (quiet()) return Note();
  Paint paint;
  if (fg_graphics.device && count > 0 && paint_of(colour, mode, paint)) {
    const Box& d = fg_graphics.displaybox;
    // The last column is worked out in 64 bits, so x0 + count cannot overflow.
    const int x_lo = std::max(x0, d.x1);
    const int x_hi = static_cast<int>(std::min<int64_t>(int64_t{x0} + count - 1, d.x2));
    // Neighbouring columns with the same rows become one box.
    bool open = false;
    Box run;
    for (int x = x_lo; x <= x_hi; ++x) {
      const size_t i = static_cast<size_t>(x - x0);
      // low and high are indexed from x0. Example: columns 10, 11 and 12 with rows 3..7, 3..7 and
      // 4..7 give boxes 10..11 × 3..7 and 12 × 4..7.
      const int lo = std::max(low[i], d.y1), hi = std::min(high[i], d.y2);
      if (open && lo == run.y1 && hi == run.y2 && x == run.x2 + 1) {
        run.x2 = x;
        continue;
      }
      if (open) add_rect(paint, run);
      // A column whose rows fall outside the display leaves no open run, so the next column starts
      // afresh.
      open = lo <= hi;
      run = {x, lo, x, hi};
    }
    if (open) add_rect(paint, run);
  }
  return Note(&quiet_);
}

Note Recorder::draw_box(Colour colour, PixelMode mode, LineStyle line_style, const Box& box,
                        const Box& clip) {
  if (quiet()) return Note();
  Paint paint;
  Box c;
  if (fg_graphics.device && paint_of(colour, mode, paint) && cut_to_display(clip, c)) {
    // The edges as the outline draws them, each pixel once.
    const Box b = normalized(box);
    // Top and bottom take the full width; the sides skip the corner rows. Rows 0..1 give only two
    // horizontal lines, while rows 0..4 add sides on rows 1..3.
    add_line(paint, line_style, {b.x1, b.y1, b.x2, b.y1}, c);
    if (b.y2 != b.y1) add_line(paint, line_style, {b.x1, b.y2, b.x2, b.y2}, c);
    if (b.y2 - b.y1 >= 2) {
      add_line(paint, line_style, {b.x1, b.y1 + 1, b.x1, b.y2 - 1}, c);
      if (b.x2 != b.x1) add_line(paint, line_style, {b.x2, b.y1 + 1, b.x2, b.y2 - 1}, c);
    }
  }
  return Note(&quiet_);
}

Note Recorder::draw_line(Colour colour, PixelMode mode, LineStyle line_style, const Segment& line,
                         const Box& clip) {
  if (quiet()) return Note();
  Paint paint;
  Box c;
  if (fg_graphics.device && paint_of(colour, mode, paint) && cut_to_display(clip, c))
    add_line(paint, line_style, line, c);
  return Note(&quiet_);
}

Note Recorder::draw_lines(Colour colour, PixelMode mode, const StyledLine* lines, size_t count,
                          const Box& clip) {
  if (quiet()) return Note();
  Paint paint;
  Box c;
  if (fg_graphics.device && count > 0 && paint_of(colour, mode, paint) && cut_to_display(clip, c))
    for (size_t i = 0; i < count; ++i) add_line(paint, lines[i].line_style, lines[i].line, c);
  return Note(&quiet_);
}

Note Recorder::draw_ellipse(Colour colour, PixelMode mode, const EllipseArc& arc, const Box& clip) {
  if (quiet()) return Note();
  Paint paint;
  Box c;
  if (fg_graphics.device && paint_of(colour, mode, paint) && cut_to_display(clip, c)) {
    Item item;
    item.kind = Kind::ellipse;
    item.paint = paint;
    item.arc = arc;
    item.box = c;
    // clipped records whether the box spanned by the radii around the centre reaches outside c.
    const int64_t rx = std::llabs(arc.x_radius), ry = std::llabs(arc.y_radius);
    item.clipped = !(inside(c, arc.x - rx, arc.y - ry) && inside(c, arc.x + rx, arc.y + ry));
    recording_.items.push_back(item);
  }
  return Note(&quiet_);
}

Note Recorder::flood_fill(int x, int y, Colour fill_colour, Colour boundary_colour) {
  if (quiet()) return Note();
  Paint paint;
  const Box d = fg_graphics.displaybox;
  // The fill always uses replace; a point off the display or a colour that maps to none records
  // nothing.
  if (!fg_graphics.device || !inside(d, x, y) || !paint_of(fill_colour, PixelMode::replace, paint))
    return Note(&quiet_);
  // The fill's own walk, on the pixels as they are before it: the runs it will fill.
  const Colour fg = fg_graphics.foreground, bg = fg_graphics.background;
  // Pixels are read as foreground or background from the row bits when the device gives them, and
  // through read_pixel otherwise.
  auto colour_at = [&](int px, int py) {
    if (const uint8_t* row = fg_graphics.device->row_bits(py))
      return one_bit::bit_at(row, px) ? fg : bg;
    return fg_graphics.device->read_pixel(px, py);
  };
  const size_t rows = static_cast<size_t>(d.y2) + 1;
  // filled_ holds, for each display row, the runs this fill has already found; it is kept between
  // calls and resized only when the display height changes.
  if (filled_.size() != rows) filled_.assign(rows, {});
  std::vector<int> touched;
  // The walk reads the pixels as they are before the fill, so it is these runs that keep it from
  // taking a run twice.
  auto visited = [&](int px, int py) {
    for (const auto& [a, b] : filled_[static_cast<size_t>(py)])
      if (px >= a && px <= b) return true;
    return false;
  };
  auto open = [&](int px, int py) {
    return !visited(px, py) && colour_at(px, py) != boundary_colour;
  };
  std::vector<Span> spans;
  raster::walk_spans(d, x, y, open, [&](int left, int right, int py) {
    auto& row = filled_[static_cast<size_t>(py)];
    if (row.empty()) touched.push_back(py);
    row.emplace_back(left, right);
    spans.push_back({py, left, right});
  });
  // Only the rows touched are cleared, which leaves filled_ empty for the next fill without
  // visiting every row.
  for (int ty : touched) filled_[static_cast<size_t>(ty)].clear();
  if (!spans.empty()) {
    // Runs are sorted by row, then by left end, the order region_outline checks when it requires
    // one run on each neighbouring row.
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.x1 < b.x1; });
    Item item;
    item.kind = Kind::region;
    item.paint = paint;
    // index is the position of the span list pushed next.
    item.index = static_cast<uint32_t>(recording_.regions.size());
    recording_.regions.push_back(std::move(spans));
    recording_.items.push_back(item);
  }
  return Note(&quiet_);
}

Note Recorder::draw_string(Colour colour, PixelMode mode, int rotation, int x, int y,
                           const char* text, const Box& clip) {
  if (quiet()) return Note();
  Paint paint;
  Box c;
  const int cw = fg_graphics.charbox.width(), ch = fg_graphics.charbox.height();
  if (!fg_graphics.device || !text || cw <= 0 || ch <= 0 || !paint_of(colour, mode, paint) ||
      !cut_to_display(clip, c))
    return Note(&quiet_);
  const Font& font = font_for_cell_height(ch);
  // A glyph fills at most the font's size within its cell: the first `columns` of the cell's width
  // and the last `rows` of its ch rows.
  const int64_t rows = std::min(font.height, ch), columns = std::min(font.width, cw);
  // Rotation is reduced to 0..3 even when negative, e.g. -1 gives 3.
  const int q = (rotation % 4 + 4) % 4;
  // The characters whose cells show, in runs of neighbours: a cell outside the clip
  // box is left out (and ends a run), one beyond it in the direction of writing ends
  // the text, as the pixels are drawn.
  Item run;
  bool open = false;
  auto close = [&] {
    if (open) recording_.items.push_back(run);
    open = false;
  };
  const std::string_view all(text);
  size_t at = 0;
  for (int64_t i = 0; at < all.size(); ++i) {
    const auto byte = static_cast<unsigned char>(all[at]);
    const TextChar character =
        byte < 0x80 ? TextChar{byte, true, 1} : next_text_char(all.substr(at));
    at += character.length;
    // u runs along the direction of writing and v across it; each case turns cell i's glyph box by
    // q quarter turns about (x, y). Example: q 0, cw 8, a font 6 wide and i 2 give columns
    // x+16..x+21.
    const int64_t u0 = i * cw, u1 = u0 + columns - 1;
    const int64_t v0 = ch - rows, v1 = ch - 1;
    int64_t x1, y1, x2, y2, ox = x, oy = y;
    switch (q) {
      case 0:
        x1 = x + u0, y1 = y + v0, x2 = x + u1, y2 = y + v1, ox = x + u0;
        break;
      case 1:
        x1 = x - v1, y1 = y + u0, x2 = x - v0, y2 = y + u1, oy = y + u0;
        break;
      case 2:
        x1 = x - u1, y1 = y - v1, x2 = x - u0, y2 = y - v0, ox = x - u0;
        break;
      default:
        x1 = x + v0, y1 = y - u1, x2 = x + v1, y2 = y - u0, oy = y - u0;
        break;
    }
    // Once a cell starts past the far side of the clip box in the direction of writing, no later
    // cell can show, so the loop stops.
    const bool beyond = (q == 0 && x1 > c.x2) || (q == 1 && y1 > c.y2) || (q == 2 && x2 < c.x1) ||
                        (q == 3 && y2 < c.y1);
    if (beyond) break;
    // A cell wholly outside the clip box in any other way is skipped and splits the text into
    // separate items.
    if (x2 < c.x1 || x1 > c.x2 || y2 < c.y1 || y1 > c.y2) {
      close();
      continue;
    }
    if (!open) {
      open = true;
      run = Item();
      run.kind = Kind::text;
      run.paint = paint;
      run.rotation = static_cast<uint8_t>(q);
      // The run's origin is its first showing cell's corner along the direction of writing; box2
      // keeps the clip box.
      run.box = {static_cast<int>(ox), static_cast<int>(oy), 0, 0};
      run.box2 = c;
      run.index = static_cast<uint32_t>(recording_.texts.size());
      recording_.texts.emplace_back();
    }
    // One partly hidden cell marks the whole run clipped.
    if (!(inside(c, x1, y1) && inside(c, x2, y2))) run.clipped = true;
    append_utf8(recording_.texts.back(), shown_code(character));
  }
  close();
  return Note(&quiet_);
}

Note Recorder::write_pixel(Colour colour, PixelMode mode, int x, int y) {
  if (quiet()) return Note();
  Paint paint;
  if (fg_graphics.device && inside(fg_graphics.displaybox, x, y) && paint_of(colour, mode, paint))
    add_rect(paint, {x, y, x, y});
  return Note(&quiet_);
}

Note Recorder::restore(const SavedArea* area) {
  if (quiet()) return Note();
  Box visible;
  if (fg_graphics.device && area && area->box.x1 <= area->box.x2 && area->box.y1 <= area->box.y2 &&
      cut_to_display(area->box, visible)) {
    const Box& b = area->box;
    const size_t width = static_cast<size_t>(b.width());
    // An area whose pixel count differs from its box's size records nothing.
    if (area->pixels.size() == width * static_cast<size_t>(b.height())) {
      // The visible part is painted as paper first, and each horizontal run of foreground pixels
      // then goes in as one ink rect; any other colour counts as paper. Example: a row of fg, fg,
      // bg, fg gives rects x..x+1 and x+3.
      add_rect(Paint::paper, visible);
      for (int y = visible.y1; y <= visible.y2; ++y) {
        const uint8_t* row = &area->pixels[static_cast<size_t>(y - b.y1) * width];
        for (int x = visible.x1; x <= visible.x2; ++x) {
          if (static_cast<Colour>(row[x - b.x1]) != fg_graphics.foreground) continue;
          int end = x;
          while (end < visible.x2 &&
                 static_cast<Colour>(row[end + 1 - b.x1]) == fg_graphics.foreground)
            ++end;
          add_rect(Paint::ink, {x, y, end, y});
          x = end;
        }
      }
    }
  }
  return Note(&quiet_);
}

Note Recorder::fill_pattern(Colour colour, PixelMode mode, const Box& box,
                            const uint8_t pattern[8]) {
  if (quiet()) return Note();
  Paint paint;
  Box b;
  if (fg_graphics.device && paint_of(colour, mode, paint) && box.x1 <= box.x2 && box.y1 <= box.y2 &&
      cut_to_display(box, b)) {
    Pattern p;
    std::copy(pattern, pattern + 8, p.begin());
    auto& patterns = recording_.patterns;
    // Equal patterns share one entry; the index is taken before the push, so a new pattern gets
    // the old size, which is its own position.
    const auto found = std::find(patterns.begin(), patterns.end(), p);
    Item item;
    item.kind = Kind::pattern;
    item.paint = paint;
    item.box = b;
    item.index = static_cast<uint32_t>(found - patterns.begin());
    if (found == patterns.end()) patterns.push_back(p);
    recording_.items.push_back(item);
  }
  return Note(&quiet_);
}

}  // namespace vector_picture
