#include "draw/marker_batch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "devices/line_raster.h"
#include "devices/painter.h"
#include "draw/column_run.h"
#include "draw/shading.h"
#include "layout/chart_lines.h"

MarkerBatch::MarkerBatch(Canvas& canvas, const Chart& chart) : canvas_(canvas), chart_(chart) {
  std::fill(std::begin(shade_shape_), std::end(shade_shape_), -1);
  const Box& d = canvas.displaybox();
  // The places are kept by the rows' own columns and rows, which start at 0.
  if (d.x1 != 0 || d.y1 != 0 || chart.doc.THREED != 0 || canvas.device() == nullptr ||
      canvas.recording() || canvas.device()->text_cells() != nullptr ||
      !raster::cut_to_display(chart.outer_plot_box, clip_))
    return;
  // Markers set their pixels to the foreground (or clear them, on a device whose
  // foreground is its background): the same in any order, and again.
  const one_bit::BitOp op = one_bit::bit_op(canvas.foreground(), PixelMode::replace,
                                            canvas.background(), canvas.foreground());
  if (raster::device_rows() == nullptr ||
      (op != one_bit::BitOp::set && op != one_bit::BitOp::clear))
    return;
  display_ = d;
  words_ = (static_cast<size_t>(d.width()) + 63) / 64;
  whole_ = clip_;
  for (long long k = 0; k < kShapes; ++k) {
    make_shape(k);
    const Shape& shape = shapes_[k];
    if (!shape.usable) continue;
    whole_ = {std::max(whole_.x1, clip_.x1 - shape.reach.x1),
              std::max(whole_.y1, clip_.y1 - shape.reach.y1),
              std::min(whole_.x2, clip_.x2 - shape.reach.x2),
              std::min(whole_.y2, clip_.y2 - shape.reach.y2)};
  }
  for (unsigned shade = 0; shade < kShades; ++shade) {
    const long long k = marker_shape(static_cast<int>(shade));
    if (k >= 0 && shapes_[k].usable) shade_shape_[shade] = static_cast<int>(k);
  }
  ready_ = true;
  // keep_run() tells a missing or omitted cell (no marker) by its height, outside
  // the rows where markers are kept: a scale that maps either inside them (values
  // far beyond them in the table) does without runs.
  auto row_of = [&chart](float v) {
    float device_x, device_y;
    map_to_device(chart, 0.0f, v, device_x, device_y);
    return to_pixel(device_y);
  };
  const bool cells_apart = [&] {
    for (const float marker : {MISSING_VALUE, OMIT_VALUE}) {
      const int row = row_of(marker);
      if (row >= whole_.y1 && row <= whole_.y2) return false;
    }
    return true;
  }();
  columns_ = cells_apart && chart.x_pixels_per_unit > 0 && std::isfinite(chart.x_pixels_per_unit) &&
             std::isfinite(chart.doc.MINX);
}

// The pixels of shape k drawn around the scratch origin, as draw_marker draws them
// where no line end or corner is clipped: lines through raster_line (so a stamp puts
// them), the ellipse as ellipse_stamp makes it.
void MarkerBatch::make_shape(long long k) {
  Shape& shape = shapes_[k];
  shape.usable = false;
  if (k == MARKER_ELLIPSE) {
    shape.usable = raster::ellipse_stamp(marker_ellipse(canvas_, 0, 0), shape.stamp, shape.reach);
  } else {
    StyledLine lines[6];
    int n = 0;
    constexpr int o = raster::Stamp::kOrigin;
    add_marker_lines(canvas_, o, o, k, lines, n);
    shape.reach = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
      const Segment& l = lines[i].line;
      for (const int x : {l.x1, l.x2}) {
        shape.reach.x1 = std::min(shape.reach.x1, x - o);
        shape.reach.x2 = std::max(shape.reach.x2, x - o);
      }
      for (const int y : {l.y1, l.y2}) {
        shape.reach.y1 = std::min(shape.reach.y1, y - o);
        shape.reach.y2 = std::max(shape.reach.y2, y - o);
      }
    }
    const int far = raster::Stamp::kReach;
    if (shape.reach.x1 < -far || shape.reach.y1 < -far || shape.reach.x2 > far ||
        shape.reach.y2 > far)
      return;
    shape.stamp.begin();
    {
      raster::Painter scratch(shape.stamp.scratch(), one_bit::BitOp::set);
      for (int i = 0; i < n; ++i)
        raster_line(scratch, raster::style_mask(lines[i].line_style), lines[i].line, false);
    }
    shape.stamp.keep();
    shape.usable = true;
  }
  if (shape.usable) {
    shape.places.assign(words_ * static_cast<size_t>(display_.height()), 0);
    places_[k] = shape.places.data();
  }
}

void MarkerBatch::add(int x, int y, int shade) {
  if (ready_ && static_cast<unsigned>(shade) < kShades && shade_shape_[shade] >= 0) {
    Shape& shape = shapes_[shade_shape_[shade]];
    // Whole inside the clip box (so also its centre inside the outer plot box); the
    // reach is taken from the clip box, whose sides are small, never from x or y.
    if (x >= clip_.x1 - shape.reach.x1 && x <= clip_.x2 - shape.reach.x2 &&
        y >= clip_.y1 - shape.reach.y1 && y <= clip_.y2 - shape.reach.y2) {
      mark(shape, x, y);
      return;
    }
  }
  draw_marker(canvas_, chart_, x, y, shade);
}

int MarkerBatch::marker_x(double n) const {
  float device_x, device_y;
  map_to_device(chart_, static_cast<float>(n), 0.0f, device_x, device_y);
  return to_pixel(device_x);
}

bool MarkerBatch::find_column(double n) {
  column_ = Column{};
  if (!columns_) return false;
  const int x = marker_x(n);
  if (x < whole_.x1 || x > whole_.x2 || whole_.y1 > whole_.y2) return false;
  // Every point further right up to the last one that maps to x is of this column
  // too (x grows with n).
  const double last = last_place_in_column(n, x, [this](double m) { return marker_x(m); });
  // Rows are small whole numbers, exact as floats.
  const float low = whole_.y1 > 0 ? static_cast<float>(whole_.y1) : std::nextafter(-1.0f, 0.0f);
  column_ = {n,
             last,
             x,
             low,
             static_cast<float>(whole_.y2 + 1),
             static_cast<size_t>(x) >> 6,
             uint64_t{1} << (x & 63)};
  return true;
}

namespace {

// The rows' cells from (k, j) on, kept in places[j] at bit `bit` of word `word` of
// their pixel row, while that row is one from `top` to top + span and (unless every
// places[j] is known not null) places[j] is not null. Where they stop, as keep_rows.
template <bool kAllKept>
bool keep_cells(const float* cells, size_t pitch, size_t width, const MarkerBatch::Places* places,
                size_t rows, size_t last, size_t& k_at, size_t& j_at, const float miny,
                const float scale, const float y1, const unsigned top, const unsigned span,
                const size_t words, const size_t word, const uint64_t bit) {
  size_t j = j_at;
  cells += k_at * pitch;
  for (size_t k = k_at; k < rows; ++k, cells += pitch, j = 0) {
    const size_t end = k + 1 == rows ? last + 1 : width;
#pragma GCC unroll 4
    for (; j < end; ++j) {
      MarkerBatch::Places const at = places[j];
      // The same float steps as map_to_device; the pixel row is device_y truncated
      // toward zero (outside the int range or NaN: INT_MIN, no row of the column).
      const int row = truncate_or_lowest((cells[j] - miny) * scale + y1);
      if ((!kAllKept && at == nullptr) || static_cast<unsigned>(row) - top > span) {
        k_at = k;
        j_at = j;
        return false;
      }
      at[static_cast<size_t>(row) * words + word] |= bit;
    }
  }
  k_at = rows;
  j_at = 0;
  return true;
}

}  // namespace

bool MarkerBatch::keep_rows(const float* cells, size_t pitch, size_t width, const Places* places,
                            size_t rows, size_t last, size_t& k, size_t& j) {
  if (j == width) ++k, j = 0;
  if (k >= rows || (k + 1 == rows && j > last)) return true;
  const size_t k0 = k, j0 = j;
  // The rows of the column where every usable shape lies whole: whole_.y1 to
  // whole_.y1 + span (find_column found some).
  const auto top = static_cast<unsigned>(whole_.y1);
  const auto span = static_cast<unsigned>(whole_.y2 - whole_.y1);
  const float miny = chart_.doc.MINY, scale = chart_.y_pixels_per_unit;
  const auto y1 = static_cast<float>(chart_.plot_box.y1);
  const bool all_kept = std::find(places, places + width, nullptr) == places + width;
  const bool done =
      all_kept ? keep_cells<true>(cells, pitch, width, places, rows, last, k, j, miny, scale, y1,
                                  top, span, words_, column_.word, column_.bit)
               : keep_cells<false>(cells, pitch, width, places, rows, last, k, j, miny, scale, y1,
                                   top, span, words_, column_.word, column_.bit);
  if (k != k0 || j != j0) kept_ = true;
  return done;
}

void MarkerBatch::flush() {
  if (!kept_) return;
  kept_ = false;
  raster::Painter painter(canvas_.foreground(), PixelMode::replace);
  for (Shape& shape : shapes_)
    if (shape.usable) put_down(shape, painter.rows(), painter.op());
}

namespace {

// Words 0 to n + 1 of `spread` ored into the row (set) or cleared from it, from word
// `first_word` on (-1: word 0 of spread lies before the row), up to the row's end;
// each word's pixels lowest first, as the rows hold them.
template <bool kSet>
void put_words(uint8_t* row, long first_word, const uint64_t* spread, size_t n, size_t row_bytes) {
  size_t i = first_word < 0 ? 1 : 0;
  const size_t row_words = row_bytes / 8;  // the row's whole words
  size_t end = n + 2;                      // after the last word of spread
  if (static_cast<size_t>(first_word + static_cast<long>(end)) > row_words)
    end = static_cast<size_t>(static_cast<long>(row_words) - first_word);
  size_t byte = static_cast<size_t>(first_word + static_cast<long>(i)) * 8;
  if (std::endian::native == std::endian::little) {
    for (; i < end; ++i, byte += 8) {
      uint64_t now;
      std::memcpy(&now, row + byte, 8);
      now = kSet ? now | spread[i] : now & ~spread[i];
      std::memcpy(row + byte, &now, 8);
    }
  }
  // The row's last few bytes (or every byte, on other machines).
  for (; i <= n + 1 && byte < row_bytes; ++i, byte += 8)
    for (size_t k = 0; k < 8 && byte + k < row_bytes; ++k)
      if (const auto part = static_cast<unsigned>((spread[i] >> (8 * k)) & 0xFF))
        kSet ? row[byte + k] |= part : row[byte + k] &= static_cast<uint8_t>(~part);
}

}  // namespace

// The shape at every place kept for it: each row of places is spread by each row of
// the shape, a word of 64 places at a time, and done to the picture's rows.
void MarkerBatch::put_down(Shape& shape, uint8_t* const* rows, one_bit::BitOp op) {
  constexpr int o = raster::Stamp::kOrigin;
  const size_t row_bytes = static_cast<size_t>(display_.x2 >> 3) + 1;
  const raster::Stamp& stamp = shape.stamp;
  // The shape's rows of pixels, each row of bits once: like[d] is the first of the
  // rows holding distinct[d]'s bits, next[r] the next row after r holding the same.
  int distinct[64], count = 0, next[64];
  for (int r = stamp.first_row(); r <= stamp.last_row(); ++r) {
    next[r] = -1;
    const uint64_t bits = stamp.row_bits(r);
    if (bits == 0) continue;
    int d = 0;
    while (d < count && stamp.row_bits(distinct[d]) != bits) ++d;
    if (d == count) {
      distinct[count++] = r;
      continue;
    }
    int same = distinct[d];
    while (next[same] >= 0) same = next[same];
    next[same] = r;
  }
  // padded[1 + i] holds word first + i of a row of places, with a zero either side;
  // spread[i] the pixels of word first - 1 + i of a row of the picture.
  std::vector<uint64_t> padded(words_ + 2), spread(words_ + 2);
  // Places lie only where their shape is whole inside the clip box.
  for (int y = std::max(clip_.y1, 0); y <= clip_.y2; ++y) {
    uint64_t* places = &shape.places[static_cast<size_t>(y) * words_];
    size_t first = 0;
    while (first < words_ && places[first] == 0) ++first;
    if (first == words_) continue;
    size_t last = words_ - 1;
    while (places[last] == 0) --last;
    const size_t n = last - first + 1;
    std::copy(places + first, places + last + 1, padded.begin() + 1);
    padded[n + 1] = 0;
    for (int d = 0; d < count; ++d) {
      std::fill(spread.begin(), spread.begin() + static_cast<long>(n) + 2, 0);
      for (uint64_t b = stamp.row_bits(distinct[d]); b != 0; b &= b - 1) {
        const int shift = std::countr_zero(b) - o;  // the pixel's column from the centre
        const uint64_t* p = padded.data();
        if (shift > 0) {
          for (size_t i = 1; i <= n + 1; ++i) spread[i] |= p[i] << shift | p[i - 1] >> (64 - shift);
        } else if (shift < 0) {
          for (size_t i = 0; i <= n; ++i) spread[i] |= p[i] >> -shift | p[i + 1] << (64 + shift);
        } else {
          for (size_t i = 1; i <= n; ++i) spread[i] |= p[i];
        }
      }
      const long first_word = static_cast<long>(first) - 1;
      for (int r = distinct[d]; r >= 0; r = next[r]) {
        uint8_t* row = rows[y + r - o];
        if (op == one_bit::BitOp::set)
          put_words<true>(row, first_word, spread.data(), n, row_bytes);
        else
          put_words<false>(row, first_word, spread.data(), n, row_bytes);
      }
    }
    std::fill(places + first, places + last + 1, 0);
  }
}
