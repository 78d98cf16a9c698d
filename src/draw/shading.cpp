#include "draw/shading.h"

#include <algorithm>

#include "devices/vector_picture.h"
#include "document/document.h"
#include "layout/chart.h"
#include "layout/chart_lines.h"
#include "layout/scales.h"

const unsigned char HATCH_PATTERNS[8][8] = {
    {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99},
    {0x33, 0x66, 0x00, 0x00, 0x33, 0x66, 0x00, 0x00},
    {0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33},
    {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33},
    {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0},
    {0x33, 0x33, 0xFF, 0xFF, 0x33, 0x33, 0xFF, 0xFF},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
};

namespace {

int cell_width(Canvas& canvas) {
  return canvas.charbox().width();
}
int cell_height(Canvas& canvas) {
  return canvas.charbox().height();
}

bool inside(const Box& b, int x, int y) {
  return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

// Mathematical x mod 8 (0..7), also for negative x.
int mod8(int v) {
  return v & 7;
}

void solid_line(Canvas& canvas, const Chart& chart, int x1, int y1, int x2, int y2) {
  draw_styled_line(canvas, chart, x1, y1, x2, y2, 0);
}

// The 2x2 dot: not clipped to the outer plot box (its centre was tested), but a pixel
// that would leave the surface is skipped, since the device rejects such writes.
void draw_dot(Canvas& canvas, int x, int y) {
  const int xs[2] = {x, x + 1};
  const int ys[2] = {y, y + 1};
  for (int py : ys)
    for (int px : xs)
      if (inside(canvas.displaybox(), px, py))
        canvas.write_pixel(canvas.foreground(), PixelMode::replace, px, py);
}

// Sets the pixels of hatch pattern k strictly inside `b`. Each row of a pattern
// repeats every 8 pixels, so the row's set pixels are gathered into runs and each run
// is written as one span: the same pixels as testing every pixel against the pattern.
void hatch_interior(Canvas& canvas, const Box& b, int k) {
  if (canvas.device() == nullptr) return;
  const auto note =
      vector_note_fill_pattern(canvas.foreground(), PixelMode::replace,
                               {b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1}, HATCH_PATTERNS[k]);
  const int x_lo = std::max(b.x1 + 1, canvas.displaybox().x1);
  const int x_hi = std::min(b.x2 - 1, canvas.displaybox().x2);
  const int y_lo = std::max(b.y1 + 1, canvas.displaybox().y1);
  const int y_hi = std::min(b.y2 - 1, canvas.displaybox().y2);
  if (x_lo > x_hi) return;
  for (int y = y_lo; y <= y_hi; ++y) {
    const unsigned bit = 0x80u >> mod8(y);
    unsigned row = 0;  // bit j set: pixels with x mod 8 == j are set in this row
    for (int j = 0; j < 8; ++j)
      if (HATCH_PATTERNS[k][j] & bit) row |= 1u << j;
    if (row == 0) continue;
    if (row == 0xFFu) {
      canvas.device()->fill_span(canvas.foreground(), PixelMode::replace, x_lo, x_hi, y);
      continue;
    }
    int x = x_lo;
    while (x <= x_hi) {
      if (((row >> mod8(x)) & 1u) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x <= x_hi && ((row >> mod8(x)) & 1u) != 0) ++x;
      canvas.device()->fill_span(canvas.foreground(), PixelMode::replace, start, x - 1, y);
    }
  }
}

}  // namespace

// The solid lines of marker k (0 to 7, but 6, the ellipse) centred on x, y, in the
// order they are drawn, appended to `lines`.
void add_marker_lines(Canvas& canvas, int x, int y, long long k, StyledLine* lines, int& n) {
  const int qx = cell_width(canvas) / 4, hx = cell_width(canvas) / 2;
  const int qy = cell_height(canvas) / 4, hy = cell_height(canvas) / 2;
  const LineStyle solid = line_style_for_shade(0);
  auto line = [&](int x1, int y1, int x2, int y2) {
    lines[n++] = {Segment{x1, y1, x2, y2}, solid};
  };
  switch (k) {
    case 0:  // plus
      line(x - qx, y, x - qx + hx, y);
      line(x, y - qy, x, y - qy + hy);
      break;
    case 1:  // cross
      line(x - qx, y - qy, x - qx + hx, y - qy + hy);
      line(x - qx, y - qy + hy, x - qx + hx, y - qy);
      break;
    case 2:  // square
      line(x - qx, y - qy, x - qx + hx, y - qy);
      line(x - qx, y - qy, x - qx, y - qy + hy);
      line(x - qx, y + hy - qy, x - qx + hx, y + hy - qy);
      line(x + qx, y - qy, x + qx, y - qy + hy);
      break;
    case 3:  // diamond
      line(x, y - qy, x - qy, y);
      line(x, y + qy, x - qy, y);
      line(x, y + qy, x + qy, y);
      line(x, y - qy, x + qy, y);
      break;
    case 4:  // triangle pointing down
      line(x, y - qy, x - qy, y + qy);
      line(x, y - qy, x + qy, y + qy);
      line(x - qy, y + qy, x + qy, y + qy);
      break;
    case 5:  // triangle pointing up
      line(x, y + qy, x - qy, y - qy);
      line(x, y + qy, x + qy, y - qy);
      line(x - qy, y - qy, x + qy, y - qy);
      break;
    default:  // star: both triangles
      add_marker_lines(canvas, x, y, 4, lines, n);
      add_marker_lines(canvas, x, y, 5, lines, n);
      break;
  }
}

long long marker_shape(int shade) {
  if (shade == 1) return MARKER_DOT;
  if (shade == 2) shade = 3;
  // Truncated remainder, as the marker table is indexed: negative below 3 unless
  // shade - 3 is a multiple of 8. Widened so that no shade can overflow.
  const long long k = (static_cast<long long>(shade) - 3) % 8;
  return k < 0 ? MARKER_NONE : k;
}

EllipseArc marker_ellipse(Canvas& canvas, int x, int y) {
  return {x, y, cell_width(canvas) / 2, cell_height(canvas) / 4, 0, 3600};
}

void draw_marker(Canvas& canvas, const Chart& chart, int x, int y, int shade) {
  const Box& outer_plot_box = chart.outer_plot_box;
  if (!inside(outer_plot_box, x, y)) return;
  const long long k = marker_shape(shade);
  if (k == MARKER_DOT) {
    draw_dot(canvas, x, y);
    return;
  }
  if (k == MARKER_NONE) return;

  if (k == MARKER_ELLIPSE) {
    canvas.draw_ellipse(canvas.foreground(), PixelMode::replace, marker_ellipse(canvas, x, y),
                        outer_plot_box);
    return;
  }
  // The marker's lines in one call: the same pixels as one call per line.
  StyledLine lines[6];
  int n = 0;
  add_marker_lines(canvas, x, y, k, lines, n);
  draw_styled_lines(canvas, chart, lines, static_cast<size_t>(n));
}

void draw_chart_marker(Canvas& canvas, const Chart& chart, float x, float y, int shade) {
  float dx, dy;
  map_to_device(chart, x, y, dx, dy);
  draw_marker(canvas, chart, to_pixel(dx), to_pixel(dy), shade);
}

// Shade indexes of 0 and below (only from a negative SHADE) name no pattern: such a
// bar gets its outline alone. A box that lies wholly outside the plot box is empty or
// inverted after the cut and draws nothing.
void shade_box(Canvas& canvas, const Chart& chart, Box& box, int shade) {
  const Box& plot_box = chart.plot_box;
  const Box& outer_plot_box = chart.outer_plot_box;
  box.x1 = std::max(box.x1, plot_box.x1);
  box.x2 = std::min(box.x2, plot_box.x2);
  box.y1 = std::max(box.y1, plot_box.y1);
  box.y2 = std::min(box.y2, plot_box.y2);
  if (box.x1 > box.x2 || box.y1 > box.y2) return;

  if (box.x1 != box.x2 && box.y1 != box.y2)
    canvas.fill_box(canvas.background(), PixelMode::replace, box);

  // The box now lies inside the plot box, so these sums cannot overflow.
  const int dx = cell_width(canvas);
  const int dy = cell_height(canvas) / 2;
  const bool three_d = chart.doc.THREED != 0;
  if (three_d) {
    solid_line(canvas, chart, box.x1, box.y2, box.x1 + dx, box.y2 + dy);
    solid_line(canvas, chart, box.x2, box.y2, box.x2 + dx, box.y2 + dy);
    solid_line(canvas, chart, box.x2, box.y1, box.x2 + dx, box.y1 + dy);
    solid_line(canvas, chart, box.x1 + dx, box.y2 + dy, box.x2 + dx, box.y2 + dy);
    solid_line(canvas, chart, box.x2 + dx, box.y1 + dy, box.x2 + dx, box.y2 + dy);
  }

  auto outline = [&canvas, &box, &plot_box] {
    canvas.draw_box(canvas.foreground(), PixelMode::replace, LineStyle::solid, box, plot_box);
  };
  if (shade == 2) {
    outline();
    canvas.fill_box(canvas.foreground(), PixelMode::replace, box);
  } else if (shade >= 3) {
    hatch_interior(canvas, box, (shade - 3) % 8);
    outline();
  } else {
    outline();  // 1: outline only; 0 and below: see above
  }

  // The seed (x2 + 1, y2 - 1) must also lie above the lower slanted edge, which
  // crosses its column at y1 + dy / dx: a bar one pixel high would otherwise seed
  // outside the face and flood the whole picture.
  const bool seed_in_face = static_cast<long long>(box.y2 - 1 - box.y1) * dx > dy;
  if (three_d && box.y1 != box.y2 && seed_in_face && box.x2 + dx <= outer_plot_box.x2 &&
      box.y2 + dy <= outer_plot_box.y2)
    canvas.flood_fill(box.x2 + 1, box.y2 - 1, canvas.foreground(), canvas.foreground());
}

namespace {

Box chart_box_on_device(const Chart& chart, float x1, float y1, float x2, float y2) {
  float dx1, dy1, dx2, dy2;
  map_to_device(chart, x1, y1, dx1, dy1);
  map_to_device(chart, x2, y2, dx2, dy2);
  return {to_pixel(dx1), to_pixel(dy1), to_pixel(dx2), to_pixel(dy2)};
}

}  // namespace

void shade_chart_box(Canvas& canvas, const Chart& chart, float x1, float y1, float x2, float y2,
                     int shade) {
  Box box = chart_box_on_device(chart, x1, y1, x2, y2);
  shade_box(canvas, chart, box, shade);
}

void BarBatch::add(float x1, float y1, float x2, float y2, int shade) {
  Box box = chart_box_on_device(chart_, x1, y1, x2, y2);
  const Box& plot_box = chart_.plot_box;
  if (chart_.doc.THREED == 0 && canvas_.device() != nullptr) {
    // shade_box's cut; an empty box draws nothing.
    Box cut{std::max(box.x1, plot_box.x1), std::max(box.y1, plot_box.y1),
            std::min(box.x2, plot_box.x2), std::min(box.y2, plot_box.y2)};
    if (cut.x1 > cut.x2 || cut.y1 > cut.y2) return;
    // At most two pixels wide, the outline (drawn whole inside the display) leaves no
    // pixel for the clearing or the hatching to show: the bar is a solid block.
    const Box& d = canvas_.displaybox();
    if (cut.x2 - cut.x1 <= 1 && cut.x1 >= d.x1 && cut.x2 <= d.x2 && cut.y1 >= d.y1 &&
        cut.y2 <= d.y2) {
      if (!(display_ == d)) start_columns(d);
      keep(cut.x1, cut.y1, cut.y2);
      if (cut.x2 != cut.x1) keep(cut.x2, cut.y1, cut.y2);
      return;
    }
  } else if (canvas_.device() != nullptr && chart_.doc.THREED != 0) [[unlikely]] {
    if (add_3d(box)) return;
  }
  // Anything else may clear pixels: the kept-back bars go first.
  flush();
  shade_box(canvas_, chart_, box, shade);
}

void BarBatch::start_columns(const Box& d) {
  flush();
  display_ = d;
  const size_t width = static_cast<size_t>(d.x2 - d.x1) + 1;
  low_.assign(width, 0);
  high_.assign(width, -1);
  checked_.assign(width, 0);
  checked_at_.assign(width, flushes_ - 1);
}

bool BarBatch::add_3d(Box box) {
  const Box& plot_box = chart_.plot_box;
  Box cut{std::max(box.x1, plot_box.x1), std::max(box.y1, plot_box.y1),
          std::min(box.x2, plot_box.x2), std::min(box.y2, plot_box.y2)};
  if (cut.x1 > cut.x2 || cut.y1 > cut.y2) return true;  // shade_box draws nothing
  const Box& d = canvas_.displaybox();
  if (!(cut.x2 - cut.x1 <= 1 && cut.x1 >= d.x1 && cut.x2 <= d.x2 && cut.y1 >= d.y1 &&
        cut.y2 <= d.y2))
    return false;
  if (!(display_ == d)) start_columns(d);
  return add_narrow_3d(cut);
}

// A narrow bar in 3-D (`b` cut to the plot box, at most two pixels wide, inside the
// display) draws only foreground pixels, but for its side face's flood fill, which
// reads the picture: its block and the upright and level depth edges are kept back
// as columns, its slanted depth edges drawn at once, and the fill done as shade_box
// does it, after the kept-back columns, unless its seed is foreground already (then
// the fill changes nothing). False, with nothing drawn, when a depth edge would be
// clipped, or the device keeps text or a vector picture is recorded (their fills
// must come as shade_box makes them).
bool BarBatch::add_narrow_3d(const Box& b) {
  const int dx = cell_width(canvas_);
  const int dy = cell_height(canvas_) / 2;
  const Box& outer = chart_.outer_plot_box;
  const Box& d = canvas_.displaybox();
  if (dx < 0 || dy < 0 || b.x2 + dx > std::min(outer.x2, d.x2) ||
      b.y2 + dy > std::min(outer.y2, d.y2) || canvas_.recording() ||
      canvas_.device()->text_cells() != nullptr)
    return false;
  // A bit for every pixel of the display, made when the first 3-D bar needs it (all
  // clear after every flush).
  const size_t words = (static_cast<size_t>(d.width()) * static_cast<size_t>(d.height()) + 63) / 64;
  if (edge_starts_.size() != words) edge_starts_.assign(words, 0);
  // The block, the back edge of the side face and the back edge of the top face.
  keep(b.x1, b.y1, b.y2);
  if (b.x2 != b.x1) keep(b.x2, b.y1, b.y2);
  keep(b.x2 + dx, b.y1 + dy, b.y2 + dy);
  if (b.x2 != b.x1) keep(b.x1 + dx, b.y2 + dy, b.y2 + dy);
  // The slanted edges, all of one shape: the top face's two and the side face's
  // lower one, each drawn only from where no edge was drawn yet (bars of one height
  // in one column share them, and bars on one level their lower ones).
  const LineStyle solid = line_style_for_shade(0);
  auto edge_from = [&](int x, int y) {
    const size_t at = static_cast<size_t>(y - display_.y1) * static_cast<size_t>(display_.width()) +
                      static_cast<size_t>(x - display_.x1);
    uint64_t& word = edge_starts_[at >> 6];
    const uint64_t bit = uint64_t{1} << (at & 63);
    if (word & bit) return;
    if (word == 0) marked_words_.push_back(at >> 6);
    word |= bit;
    const StyledLine edge{Segment{x, y, x + dx, y + dy}, solid};
    draw_styled_lines(canvas_, chart_, &edge, 1);
  };
  edge_from(b.x1, b.y2);
  if (b.x2 != b.x1) edge_from(b.x2, b.y2);
  edge_from(b.x2, b.y1);
  // shade_box's side face.
  const bool seed_in_face = static_cast<long long>(b.y2 - 1 - b.y1) * dx > dy;
  if (b.y1 == b.y2 || !seed_in_face) return true;
  const int sx = b.x2 + 1, sy = b.y2 - 1;
  const size_t i = static_cast<size_t>(sx - display_.x1);
  if (low_[i] <= sy && sy <= high_[i]) return true;
  if (canvas_.read_pixel(sx, sy) == canvas_.foreground()) return true;
  fill_kept();
  canvas_.flood_fill(sx, sy, canvas_.foreground(), canvas_.foreground());
  return true;
}

void BarBatch::keep(int x, int y1, int y2) {
  const size_t i = static_cast<size_t>(x - display_.x1);
  int& low = low_[i];
  int& high = high_[i];
  if (low > high) {
    pending_.push_back(x);
  } else if (y1 > high + 1 || y2 < low - 1) {
    // Rows apart from those kept: those go now (the order of foreground pixels does
    // not matter).
    fill(x);
  } else {
    low = std::min(low, y1);
    high = std::max(high, y2);
    return;
  }
  low = y1;
  high = y2;
}

void BarBatch::fill(int x) {
  const size_t i = static_cast<size_t>(x - display_.x1);
  canvas_.fill_box(canvas_.foreground(), PixelMode::replace, {x, low_[i], x, high_[i]});
}

void BarBatch::flush() {
  fill_kept();
  // What is drawn after a flush may clear the edges drawn so far.
  for (size_t w : marked_words_) edge_starts_[w] = 0;
  marked_words_.clear();
  // Nor are the checked columns known to be foreground any longer.
  ++flushes_;
  column_ = NarrowColumn{};
}

void BarBatch::fill_kept() {
  if (pending_.empty()) return;
  // All kept-back columns in one call, which fills them a byte of eight at a time.
  const auto [first, last] = std::minmax_element(pending_.begin(), pending_.end());
  const size_t from = static_cast<size_t>(*first - display_.x1);
  canvas_.fill_columns(canvas_.foreground(), PixelMode::replace, *first, &low_[from], &high_[from],
                       *last - *first + 1);
  for (int x : pending_) {
    const size_t i = static_cast<size_t>(x - display_.x1);
    low_[i] = 0;
    high_[i] = -1;
  }
  pending_.clear();
}
