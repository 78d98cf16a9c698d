/*
 * Turns a vector_picture Recording into a one-page PDF held in a string, with every cairo call
 * going through a CairoLibrary table. pdf_document makes a PDF stream surface whose bytes are
 * appended to `out`, sets the document metadata, and lends a context to a PdfPainter. The painter
 * fills the page white and then paints the items in recording order. Consecutive rectangles, or
 * consecutive solid lines, of one non-inverting paint are collected into one pending path and
 * drawn together; every other item first draws that pending path. Pattern tiles are built once per
 * pattern and paint, kept until the painter is destroyed, and shapes come from shared geometry
 * helpers given the recording's height.
 */
#include "devices/pdf_writer.h"

#if ZEMBRA_HAVE_CAIRO

#include <cmath>
#include <map>
#include <vector>

#include "devices/cairo_library.h"
#include "devices/svg_writer.h"
#include "devices/vector_geometry.h"

using namespace vector_picture;

namespace {

constexpr double kPi = 3.14159265358979323846;
// As in the SVG writer: a flood fill's outline keeps to its pixel steps within this.
constexpr double kRegionTolerance = 0.75;

// Cairo's write callback for the stream surface: `closure` is the `out` string handed to
// cairo_pdf_surface_create_for_stream, so the document's bytes pile up there as cairo emits them,
// and a write through it never reports failure.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

class PdfPainter {
 public:
  // Keeps references to the library, context and recording, which must outlive the painter; the
  // height is copied because every geometry helper takes it.
  PdfPainter(const CairoLibrary& c, cairo_t* cr, const Recording& r)
      : c_(c), cr_(cr), r_(r), h_(r.height) {}

  // pdf_document scopes the painter in a block, so the cached tiles are released here before the
  // context is destroyed and the surface finished.
  ~PdfPainter() {
    for (auto& [key, pattern] : patterns_) c_.cairo_pattern_destroy(pattern);
  }
  // Not copyable: a copy would destroy the same cached patterns a second time.
  PdfPainter(const PdfPainter&) = delete;
  PdfPainter& operator=(const PdfPainter&) = delete;

  // The white fill comes first so that background paint and the bare page look alike; the last
  // finish_group draws a path still pending after the final item, without which trailing
  // rectangles or solid lines would never reach the page.
  void paint_all() {
    c_.cairo_set_source_rgb(cr_, 1, 1, 1);
    c_.cairo_rectangle(cr_, 0, 0, r_.width, r_.height);
    c_.cairo_fill(cr_);
    // Line width and font face are set once on the context; every later cairo_save and
    // cairo_restore keeps them.
    c_.cairo_set_line_width(cr_, 1);
    c_.cairo_select_font_face(cr_, VECTOR_FONT_FAMILY, CAIRO_FONT_SLANT_NORMAL,
                              CAIRO_FONT_WEIGHT_BOLD);
    for (const Item& item : r_.items) paint(item);
    finish_group();
  }

 private:
  // Which kind of path is pending in the context and not yet drawn: none, rectangles to fill or
  // lines to stroke.
  enum class Group { none, rects, lines };

  void set_paint(Paint paint) {
    // Ink is black and every other paint white; invert paints white with DIFFERENCE, so white over
    // white gives black and white over black gives white, which flips each pixel.
    const double v = paint == Paint::ink ? 0 : 1;
    c_.cairo_set_source_rgb(cr_, v, v, v);
    c_.cairo_set_operator(cr_,
                          paint == Paint::invert ? CAIRO_OPERATOR_DIFFERENCE : CAIRO_OPERATOR_OVER);
  }

  // Consecutive rectangles (or solid lines) of one paint are filled (or stroked) as one
  // path; inverting ones each on their own.
  void start_group(Group group, Paint paint) {
    // Three ink rectangles in a row: the first opens the group and the next two return here, so
    // their paths join. Each inverting shape is drawn alone, so where two overlap the area is
    // flipped twice, as when drawn one by one, and not once as part of a single merged path.
    if (group_ == group && paint_ == paint && paint != Paint::invert) return;
    finish_group();
    group_ = group;
    paint_ = paint;
  }

  void finish_group() {
    // Returns at once when nothing is pending, so calling it twice is harmless.
    if (group_ == Group::none) return;
    // The paint is chosen only now because the pending path was built without a source.
    set_paint(paint_);
    if (group_ == Group::rects) {
      c_.cairo_fill(cr_);
    } else {
      // Square caps make a stroke cover its end pixels, as in the raster drawing.
      c_.cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
      c_.cairo_stroke(cr_);
    }
    group_ = Group::none;
  }

  // Only adds the rectangle to the path; the caller decides whether to fill it or clip to it.
  void rect_path(const Box& b) {
    const Rect rect = pixel_rect(b, h_);
    c_.cairo_rectangle(cr_, rect.x, rect.y, rect.w, rect.h);
  }

  // Narrows the current clip, so callers wrap it in cairo_save and cairo_restore to keep it to one
  // item.
  void clip_to(const Box& b) {
    rect_path(b);
    c_.cairo_clip(cr_);
  }

  // Only rectangles and solid lines can join a pending group. Every other kind first draws what is
  // pending, so shapes still land in recording order; line decides this for itself.
  void paint(const Item& item) {
    switch (item.kind) {
      case Kind::rect:
        start_group(Group::rects, item.paint);
        rect_path(item.box);
        break;
      case Kind::line:
        line(item);
        break;
      case Kind::ellipse:
        finish_group();
        ellipse(item);
        break;
      case Kind::region:
        finish_group();
        region(item);
        break;
      case Kind::pattern:
        finish_group();
        pattern(item);
        break;
      case Kind::text:
        finish_group();
        text(item);
        break;
    }
  }

  // A dashed line is stroked alone with butt caps and its own dash array. The dash array is
  // cleared afterwards so that later strokes, grouped lines and ellipses among them, come out
  // solid.
  void line(const Item& item) {
    const Stroke s = line_stroke(item.line, static_cast<LineStyle>(item.style), h_);
    if (!s.dashed) {
      start_group(Group::lines, item.paint);
      c_.cairo_move_to(cr_, s.from.x, s.from.y);
      c_.cairo_line_to(cr_, s.to.x, s.to.y);
      return;
    }
    // Drawing the pending group here also clears the path, so the dashed stroke holds only this
    // segment.
    finish_group();
    std::vector<double> dashes;
    // Each run length is scaled by the stroke's step: if dash_runs gave 4 and 2 and the step were
    // 1.5, the dashes would be 6 and 3.
    for (int run : dash_runs(static_cast<LineStyle>(item.style))) dashes.push_back(run * s.step);
    c_.cairo_move_to(cr_, s.from.x, s.from.y);
    c_.cairo_line_to(cr_, s.to.x, s.to.y);
    set_paint(item.paint);
    c_.cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    c_.cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0);
    c_.cairo_stroke(cr_);
    c_.cairo_set_dash(cr_, nullptr, 0, 0);
  }

  void ellipse(const Item& item) {
    const EllipseShape e = ellipse_shape(item.arc, h_);
    // The outer save keeps the clip and operator to this ellipse alone.
    c_.cairo_save(cr_);
    if (item.clipped) clip_to(item.box);
    set_paint(item.paint);
    c_.cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    // A zero radius makes a straight line through the centre: rx 0, ry 5 at (10, 20) runs from
    // (10, 15) to (10, 25).
    if (e.rx == 0 || e.ry == 0) {
      c_.cairo_move_to(cr_, e.centre.x - e.rx, e.centre.y - e.ry);
      c_.cairo_line_to(cr_, e.centre.x + e.rx, e.centre.y + e.ry);
    } else {
      // The arc in a unit circle scaled to the radii; the stroke after the scale is
      // put back, so that the line stays one unit wide.
      c_.cairo_save(cr_);
      c_.cairo_translate(cr_, e.centre.x, e.centre.y);
      c_.cairo_scale(cr_, e.rx, e.ry);
      // A partial arc uses negated angles with arc_negative, so start and sweep run the other way
      // round from cairo's own angle direction.
      if (e.full)
        c_.cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
      else
        c_.cairo_arc_negative(cr_, 0, 0, 1, -e.start, -(e.start + e.sweep));
      // Restoring before the stroke matters: stroked under the scale, an ellipse with rx 20 would
      // get a line about 20 units wide at its sides.
      c_.cairo_restore(cr_);
    }
    c_.cairo_stroke(cr_);
    c_.cairo_restore(cr_);
  }

  // Fills the flood-fill spans stored at item.index, which the caller has already flushed. When
  // region_outline succeeds, one closed polygon is filled. Otherwise each span becomes a one-row
  // rectangle from x1 to x2 on row y, and all of them are filled as one path.
  void region(const Item& item) {
    const std::vector<Span>& spans = r_.regions[item.index];
    std::vector<Point> polygon;
    if (region_outline(spans, h_, kRegionTolerance, polygon)) {
      for (size_t i = 0; i < polygon.size(); ++i) {
        if (i == 0)
          c_.cairo_move_to(cr_, polygon[i].x, polygon[i].y);
        else
          c_.cairo_line_to(cr_, polygon[i].x, polygon[i].y);
      }
      c_.cairo_close_path(cr_);
    } else {
      for (const Span& s : spans) rect_path({s.x1, s.y, s.x2, s.y});
    }
    set_paint(item.paint);
    c_.cairo_fill(cr_);
  }

  // The 8 x 8 tile of a pattern in one colour, as shapes, repeated from a display row
  // whose y is 7 modulo 8.
  cairo_pattern_t* tile(uint32_t index, Paint paint) {
    const auto key = std::make_pair(index, paint);
    if (auto found = patterns_.find(key); found != patterns_.end()) return found->second;
    // Only set bits are filled, and the surface has alpha, so clear bits stay transparent and let
    // the paint below show through.
    const cairo_rectangle_t extents = {0, 0, 8, 8};
    cairo_surface_t* surface =
        c_.cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* t = c_.cairo_create(surface);
    const double v = paint == Paint::ink ? 0 : 1;
    c_.cairo_set_source_rgb(t, v, v, v);
    const Pattern& p = r_.patterns[index];
    for (int row = 0; row < 8; ++row) {
      // Row r tests bit 1 << r across the pattern's eight bytes, byte j giving column j: with p[2]
      // = 0x05, pixels (2, 0) and (2, 2) are set.
      const unsigned bit = 0x80u >> (7 - row);
      for (int j = 0; j < 8; ++j)
        if (p[static_cast<size_t>(j)] & bit) c_.cairo_rectangle(t, j, row, 1, 1);
    }
    c_.cairo_fill(t);
    c_.cairo_destroy(t);
    // The pattern holds its own reference to the surface, so dropping this one leaves the tile
    // alive.
    cairo_pattern_t* pattern = c_.cairo_pattern_create_for_surface(surface);
    c_.cairo_surface_destroy(surface);
    c_.cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // Nearest filtering and repeat keep tile pixels sharp across the whole fill.
    c_.cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // Pattern y is user y minus h mod 8, so tile row 0 falls on rows where y equals h mod 8: with
    // h 348 that is y 4, 12, 20 and so on.
    const cairo_matrix_t shift = {1, 0, 0, 1, 0, -static_cast<double>(h_ % 8)};
    c_.cairo_pattern_set_matrix(pattern, &shift);
    patterns_[key] = pattern;
    return pattern;
  }

  // set_paint matters here only for the operator, because the tile then replaces its colour as
  // source; cairo_restore puts back the source and the operator.
  void pattern(const Item& item) {
    c_.cairo_save(cr_);
    set_paint(item.paint);
    c_.cairo_set_source(cr_, tile(item.index, item.paint));
    rect_path(item.box);
    c_.cairo_fill(cr_);
    c_.cairo_restore(cr_);
  }

  // Draws nothing for an empty string. Each character is placed on a fixed grid of cell_width from
  // the origin, whatever advances the font gives.
  void text(const Item& item) {
    const std::string& utf8 = r_.texts[item.index];
    if (utf8.empty()) return;
    const TextPlace place = text_place(item, h_);
    const TextMetrics& m = r_.text;
    c_.cairo_save(cr_);
    if (item.clipped) clip_to(item.box2);
    c_.cairo_translate(cr_, place.origin.x, place.origin.y);
    c_.cairo_rotate(cr_, place.angle * kPi / 180.0);
    const double size = vector_font_size(m);
    const cairo_matrix_t font = {size, 0, 0, size, 0, 0};
    c_.cairo_set_font_matrix(cr_, &font);
    cairo_text_extents_t extents;
    c_.cairo_text_extents(cr_, "0", &extents);
    // Centres a digit's advance within m.columns: with columns 8 and an advance of 6.6 the offset
    // is 0.7.
    const double offset = (m.columns - extents.x_advance) / 2.0;
    cairo_glyph_t* glyphs = nullptr;
    int glyph_count = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int cluster_count = 0;
    cairo_text_cluster_flags_t flags;
    cairo_scaled_font_t* scaled = c_.cairo_get_scaled_font(cr_);
    // If conversion fails nothing is drawn, and nothing needs freeing.
    if (c_.cairo_scaled_font_text_to_glyphs(
            scaled, 0, -m.baseline, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
            &glyph_count, &clusters, &cluster_count, &flags) == CAIRO_STATUS_SUCCESS) {
      // Each character's glyphs start in the character's own cell.
      size_t byte = 0, character = 0;
      int g = 0;
      for (int k = 0; k < cluster_count; ++k) {
        const cairo_text_cluster_t& cl = clusters[k];
        const double x = static_cast<double>(character) * m.cell_width + offset;
        // One shift per cluster, taken from its first glyph, keeps a cluster's glyphs in the same
        // places relative to each other.
        const double shift = g < glyph_count ? x - glyphs[g].x : 0;
        for (int n = 0; n < cl.num_glyphs && g < glyph_count; ++n, ++g) glyphs[g].x += shift;
        // Only bytes that are not UTF-8 continuation bytes (top bits 10) count as characters: for
        // "é1" (C3 A9 31) the first cluster ends with character 1, so "1" starts at one cell_width
        // plus the offset.
        for (int n = 0; n < cl.num_bytes && byte < utf8.size(); ++n, ++byte)
          if ((static_cast<unsigned char>(utf8[byte]) & 0xC0) != 0x80) ++character;
      }
      set_paint(item.paint);
      c_.cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs,
                                glyph_count, clusters, cluster_count, flags);
      c_.cairo_glyph_free(glyphs);
      c_.cairo_text_cluster_free(clusters);
    }
    c_.cairo_restore(cr_);
  }

  const CairoLibrary& c_;
  cairo_t* cr_;
  const Recording& r_;
  const int h_;
  Group group_ = Group::none;
  Paint paint_ = Paint::ink;
  std::map<std::pair<uint32_t, Paint>, cairo_pattern_t*> patterns_;
};

}  // namespace

// Returns false without touching `out` when cairo cannot be had; otherwise `out` is cleared and
// refilled. The page is the recording's width by height in points.
bool pdf_document(const Recording& recording, std::string& out) {
  const CairoLibrary* c = cairo_functions();
  if (!c) return false;
  out.clear();
  cairo_surface_t* surface =
      c->cairo_pdf_surface_create_for_stream(append_bytes, &out, recording.width, recording.height);
  if (c->cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    c->cairo_surface_destroy(surface);
    return false;
  }
  c->cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, recording.title.c_str());
  c->cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "ZEMBRA");
  // A subject entry is written only when there is a subtitle.
  if (!recording.subtitle.empty())
    c->cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT,
                                      recording.subtitle.c_str());
  cairo_t* cr = c->cairo_create(surface);
  {
    PdfPainter painter(*c, cr, recording);
    painter.paint_all();
  }
  // Cairo's error status sticks once set, so one check after painting covers every drawing call.
  const bool drawn = c->cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  c->cairo_destroy(cr);
  // Finishing writes the rest of the PDF into `out` through append_bytes, so `out` is complete
  // only now; errors from this step show on the surface, not the context.
  c->cairo_surface_finish(surface);
  const bool finished = c->cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  c->cairo_surface_destroy(surface);
  release_cairo_caches();
  return drawn && finished;
}

#else

// Built without cairo: always false, with `out` untouched.
bool pdf_document(const vector_picture::Recording&, std::string&) {
  return false;
}

#endif
