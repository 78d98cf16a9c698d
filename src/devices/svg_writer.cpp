/*
 * Walks a recording's items in drawing order and turns each into SVG markup in body_, then wraps
 * it in the document head. Rectangles and solid lines of one paint are merged into a shared path
 * until an item of another kind or paint closes it. Clip boxes and pattern tiles are written once
 * into defs_, kept in maps so repeats reuse an id. document() gathers body_ first, because defs_
 * is filled only as items ask for clips and patterns, and defs_ must come out ahead of the body.
 */
#include "devices/svg_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <tuple>

#include "devices/vector_geometry.h"

using namespace vector_picture;

const char* const VECTOR_FONT_FAMILY = "DejaVu Sans Mono";

namespace {

// DejaVu Sans Mono's capital height and advance, in ems.
constexpr double kCapEm = 0.729;
constexpr double kAdvanceEm = 0.602;

constexpr double kPi = 3.14159265358979323846;

// Corners of a pixel step closer than this to a smooth edge are dropped from a flood
// fill's outline.
constexpr double kRegionTolerance = 0.75;

// Rounds to three decimals, then writes integral values with no point and others in fixed notation
// with trailing zeros and a bare point dropped. For example, 2.50049 rounds to 2.5, prints as
// "2.500" and ends as "2.5"; 3.0004 rounds to 3 and goes out as "3". The 1e15 bound keeps the long
// long cast in range.
void put_number(std::string& out, double v) {
  const double r = std::round(v * 1000.0) / 1000.0;
  char buffer[32];
  std::to_chars_result res;
  if (r == std::floor(r) && std::fabs(r) < 1e15) {
    res = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(r));
  } else {
    res = std::to_chars(buffer, buffer + sizeof buffer, r, std::chars_format::fixed, 3);
    char* end = res.ptr;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    res.ptr = end;
  }
  out.append(buffer, res.ptr);
}

// Only the four characters that could end an element or a double-quoted attribute are replaced;
// every attribute written here uses double quotes.
void put_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// Ink is black, and any other paint is white; an inverting paint is white drawn in the difference
// blend mode.
const char* colour_of(Paint paint) {
  return paint == Paint::ink ? "#000" : "#fff";
}

class SvgWriter {
 public:
  // h_ is the display height that every conversion from display coordinates takes.
  explicit SvgWriter(const Recording& r) : r_(r), h_(r.height) {}

  std::string document() {
    body_.reserve(64 * r_.items.size() + 1024);
    for (const Item& item : r_.items) put_item(item);
    // An open path group has to be closed here, or its d attribute would stay unterminated in the
    // body.
    close_group();

    std::string out;
    out.reserve(body_.size() + defs_.size() + 1024);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    put_number(out, r_.width);
    out += "\" height=\"";
    put_number(out, r_.height);
    out += "\" viewBox=\"0 0 ";
    put_number(out, r_.width);
    out += ' ';
    put_number(out, r_.height);
    out += "\">\n<title>";
    put_escaped(out, r_.title);
    out += "</title>\n";
    if (!r_.subtitle.empty()) {
      out += "<desc>";
      put_escaped(out, r_.subtitle);
      out += "</desc>\n";
    }
    if (!defs_.empty()) {
      out += "<defs>\n";
      out += defs_;
      out += "</defs>\n";
    }
    // A white background lets white in difference mode turn paper black, as inverting pixels does.
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    out += "<g font-family=\"'";
    out += VECTOR_FONT_FAMILY;
    out += "', monospace\" font-weight=\"bold\" font-size=\"";
    put_number(out, vector_font_size(r_.text));
    // Each character has its own position; viewers that take only the first one still
    // keep to the cells through the spacing, with this font.
    out += "\" letter-spacing=\"";
    // The spacing makes up the gap between the glyph's advance and the cell. For example,
    // cap_height 7.29 and cell_width 8 give a size of min(10, 13.29) = 10, an advance of 6.02 and
    // a spacing of 1.98.
    put_number(out, r_.text.cell_width - vector_font_size(r_.text) * kAdvanceEm);
    out += "\">\n";
    out += body_;
    out += "</g>\n</svg>\n";
    return out;
  }

 private:
  enum class Group { none, rects, lines };

  void put_paint(Paint paint, bool stroke) {
    body_ += stroke ? " fill=\"none\" stroke=\"" : " fill=\"";
    body_ += colour_of(paint);
    body_ += '"';
    if (paint == Paint::invert) body_ += " style=\"mix-blend-mode:difference\"";
  }

  // Consecutive rectangles (or solid lines) of one paint go into one path; inverting
  // ones do not, as a path covers its overlaps once.
  void open_group(Group group, Paint paint) {
    // An inverting item never joins an open path, because overlaps within one path would be
    // inverted only once.
    if (group_ == group && paint_ == paint && paint != Paint::invert) return;
    close_group();
    group_ = group;
    paint_ = paint;
    body_ += "<path";
    // Lines are stroked and rectangles are filled.
    put_paint(paint, group == Group::lines);
    if (group == Group::lines) body_ += " stroke-linecap=\"square\"";
    body_ += " d=\"";
  }

  void close_group() {
    if (group_ == Group::none) return;
    body_ += "\"/>\n";
    group_ = Group::none;
  }

  void put_point(const char* command, Point p) {
    body_ += command;
    put_number(body_, p.x);
    body_ += ' ';
    put_number(body_, p.y);
  }

  // Relative h and v moves trace the rectangle from its corner, and z closes it.
  void put_rect_path(const Box& b) {
    const Rect rect = pixel_rect(b, h_);
    put_point("M", {rect.x, rect.y});
    body_ += 'h';
    put_number(body_, rect.w);
    body_ += 'v';
    put_number(body_, rect.h);
    body_ += 'h';
    put_number(body_, -rect.w);
    body_ += 'z';
  }

  void put_clip(bool clipped, const Box& clip) {
    if (!clipped) return;
    const auto key = std::make_tuple(clip.x1, clip.y1, clip.x2, clip.y2);
    // Ids number boxes in the order they are first used (c0, c1, …); emplace leaves an existing
    // entry alone, so a repeated box reuses its id and writes no second definition.
    auto [it, added] = clips_.emplace(key, clips_.size());
    const std::string id = "c" + std::to_string(it->second);
    if (added) {
      const Rect rect = pixel_rect(clip, h_);
      defs_ += "<clipPath id=\"" + id + "\"><rect x=\"";
      put_number(defs_, rect.x);
      defs_ += "\" y=\"";
      put_number(defs_, rect.y);
      defs_ += "\" width=\"";
      put_number(defs_, rect.w);
      defs_ += "\" height=\"";
      put_number(defs_, rect.h);
      defs_ += "\"/></clipPath>\n";
    }
    body_ += " clip-path=\"url(#" + id + ")\"";
  }

  // Patterns are keyed by pattern and paint together, since the colour is part of the tile.
  std::string pattern_id(uint32_t index, Paint paint) {
    const auto key = std::make_pair(index, paint);
    auto [it, added] = pattern_ids_.emplace(key, pattern_ids_.size());
    const std::string id = "p" + std::to_string(it->second);
    if (added) {
      // Tile row 0 is the display row whose y is 7 modulo 8.
      const Pattern& p = r_.patterns[index];
      defs_ += "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"" +
               std::to_string(h_ % 8) + "\" width=\"8\" height=\"8\"><path fill=\"";
      defs_ += colour_of(paint);
      defs_ += "\" d=\"";
      for (int row = 0; row < 8; ++row) {
        // This equals 1 << row, so tile row r takes bit r of each byte, and byte j is column j. A
        // run of columns is merged into one rectangle: if bytes 0 to 2 have the bit, the output is
        // "M0 rh3v1h-3z".
        const unsigned bit = 0x80u >> (7 - row);
        for (int j = 0; j < 8; ++j) {
          if (!(p[static_cast<size_t>(j)] & bit)) continue;
          int end = j;
          while (end + 1 < 8 && (p[static_cast<size_t>(end + 1)] & bit)) ++end;
          defs_ += "M" + std::to_string(j) + " " + std::to_string(row) + "h" +
                   std::to_string(end - j + 1) + "v1h-" + std::to_string(end - j + 1) + "z";
          j = end;
        }
      }
      defs_ += "\"/></pattern>\n";
    }
    return id;
  }

  void put_item(const Item& item) {
    switch (item.kind) {
      case Kind::rect:
        open_group(Group::rects, item.paint);
        put_rect_path(item.box);
        break;
      case Kind::line:
        put_line(item);
        break;
      case Kind::ellipse:
        // Items outside the groups close any open path first, so the drawing order is kept.
        close_group();
        put_ellipse(item);
        break;
      case Kind::region:
        put_region(item);
        break;
      case Kind::pattern: {
        close_group();
        const Rect rect = pixel_rect(item.box, h_);
        body_ += "<rect x=\"";
        put_number(body_, rect.x);
        body_ += "\" y=\"";
        put_number(body_, rect.y);
        body_ += "\" width=\"";
        put_number(body_, rect.w);
        body_ += "\" height=\"";
        put_number(body_, rect.h);
        body_ += "\" fill=\"url(#" + pattern_id(item.index, item.paint) + ")\"";
        if (item.paint == Paint::invert) body_ += " style=\"mix-blend-mode:difference\"";
        body_ += "/>\n";
        break;
      }
      case Kind::text:
        close_group();
        put_text(item);
        break;
    }
  }

  void put_line(const Item& item) {
    const Stroke s = line_stroke(item.line, static_cast<LineStyle>(item.style), h_);
    // A dashed line needs its own path, because the dash array belongs to the whole path.
    if (!s.dashed) {
      open_group(Group::lines, item.paint);
      put_point("M", s.from);
      put_point("L", s.to);
      return;
    }
    close_group();
    body_ += "<path";
    put_paint(item.paint, true);
    body_ += " stroke-dasharray=\"";
    const std::vector<int> runs = dash_runs(static_cast<LineStyle>(item.style));
    for (size_t i = 0; i < runs.size(); ++i) {
      if (i) body_ += ' ';
      // Dash runs are in pixel steps, so they are scaled by the stroke's step length.
      put_number(body_, runs[i] * s.step);
    }
    body_ += "\" d=\"";
    put_point("M", s.from);
    put_point("L", s.to);
    body_ += "\"/>\n";
  }

  void put_ellipse(const Item& item) {
    const EllipseShape e = ellipse_shape(item.arc, h_);
    if (e.rx == 0 || e.ry == 0) {
      // Flat: the line between its ends (a point when both radii are 0).
      body_ += "<path";
      put_paint(item.paint, true);
      body_ += " stroke-linecap=\"square\"";
      put_clip(item.clipped, item.box);
      body_ += " d=\"";
      put_point("M", {e.centre.x - e.rx, e.centre.y - e.ry});
      put_point("L", {e.centre.x + e.rx, e.centre.y + e.ry});
      body_ += "\"/>\n";
      return;
    }
    if (e.full) {
      body_ += "<ellipse cx=\"";
      put_number(body_, e.centre.x);
      body_ += "\" cy=\"";
      put_number(body_, e.centre.y);
      body_ += "\" rx=\"";
      put_number(body_, e.rx);
      body_ += "\" ry=\"";
      put_number(body_, e.ry);
      body_ += '"';
    } else {
      // SVG y grows downward, so the sine is subtracted. The large-arc flag is set past a half
      // turn: a sweep of 3π/2 writes " 0 1 0 ".
      const double a0 = e.start, a1 = e.start + e.sweep;
      body_ += "<path d=\"";
      put_point("M", {e.centre.x + e.rx * std::cos(a0), e.centre.y - e.ry * std::sin(a0)});
      body_ += 'A';
      put_number(body_, e.rx);
      body_ += ' ';
      put_number(body_, e.ry);
      body_ += e.sweep > kPi ? " 0 1 0 " : " 0 0 0 ";
      put_number(body_, e.centre.x + e.rx * std::cos(a1));
      body_ += ' ';
      put_number(body_, e.centre.y - e.ry * std::sin(a1));
      body_ += '"';
    }
    put_paint(item.paint, true);
    put_clip(item.clipped, item.box);
    body_ += "/>\n";
  }

  void put_region(const Item& item) {
    const std::vector<Span>& spans = r_.regions[item.index];
    std::vector<Point> polygon;
    close_group();
    body_ += "<path";
    put_paint(item.paint, false);
    body_ += " d=\"";
    // When no outline is found, each span is filled as a rectangle one row high.
    if (region_outline(spans, h_, kRegionTolerance, polygon)) {
      for (size_t i = 0; i < polygon.size(); ++i) put_point(i ? "L" : "M", polygon[i]);
      body_ += 'z';
    } else {
      for (const Span& s : spans) put_rect_path({s.x1, s.y, s.x2, s.y});
    }
    body_ += "\"/>\n";
  }

  // A text goes out in pieces without leading, trailing or repeated spaces, which
  // SVG viewers are free to drop, each piece placed at its own cells.
  void put_text(const Item& item) {
    const std::string& text = r_.texts[item.index];
    // Each byte that is not a UTF-8 continuation byte starts a character; the entry after the last
    // one marks the text's end, so chars[end].first is always a valid byte offset.
    std::vector<std::pair<size_t, size_t>> chars;  // byte offset, character index
    for (size_t i = 0, n = 0; i < text.size(); ++i)
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) chars.emplace_back(i, n++);
    chars.emplace_back(text.size(), chars.size());
    auto is_space = [&](size_t k) { return text[chars[k].first] == ' '; };
    const size_t count = chars.size() - 1;
    size_t k = 0;
    while (k < count) {
      if (is_space(k)) {
        ++k;
        continue;
      }
      size_t end = k + 1;
      while (end < count && !(is_space(end) && (end + 1 == count || is_space(end + 1)))) ++end;
      put_text_piece(item, text.substr(chars[k].first, chars[end].first - chars[k].first), k,
                     end - k);
      k = end;
    }
  }

  void put_text_piece(const Item& item, std::string_view text, size_t first, size_t count) {
    const TextPlace place = text_place(item, h_);
    const TextMetrics& m = r_.text;
    const double offset = vector_glyph_offset(m);
    // Upright text is placed absolutely. Turned text is translated and rotated, so its positions
    // start from zero.
    const bool upright = place.angle == 0;
    // The clip box is the display's, so it goes on a group around the turned text.
    if (item.clipped) {
      body_ += "<g";
      put_clip(true, item.box2);
      body_ += '>';
    }
    body_ += "<text";
    if (!upright) {
      body_ += " transform=\"translate(";
      put_number(body_, place.origin.x);
      body_ += ' ';
      put_number(body_, place.origin.y);
      body_ += ") rotate(";
      put_number(body_, place.angle);
      body_ += ")\"";
    }
    const double x0 = upright ? place.origin.x : 0, y0 = upright ? place.origin.y : 0;
    body_ += " x=\"";
    // One position per character, so that each glyph stands in its cell whatever the
    // font's advance.
    for (size_t i = 0; i < count; ++i) {
      if (i) body_ += ' ';
      // A character at index n lands at x0 + n × cell_width + offset, in its own cell whatever the
      // piece starts with.
      put_number(body_, x0 + static_cast<double>(first + i) * m.cell_width + offset);
    }
    body_ += "\" y=\"";
    put_number(body_, y0 - m.baseline);
    body_ += '"';
    // Ink needs no fill attribute, because SVG's default fill is black.
    if (item.paint != Paint::ink) {
      body_ += " fill=\"";
      body_ += colour_of(item.paint);
      body_ += '"';
      if (item.paint == Paint::invert) body_ += " style=\"mix-blend-mode:difference\"";
    }
    body_ += '>';
    put_escaped(body_, text);
    body_ += item.clipped ? "</text></g>\n" : "</text>\n";
  }

  const Recording& r_;
  const int h_;
  std::string body_, defs_;
  Group group_ = Group::none;
  Paint paint_ = Paint::ink;
  std::map<std::tuple<int, int, int, int>, size_t> clips_;
  std::map<std::pair<uint32_t, Paint>, size_t> pattern_ids_;
};

}  // namespace

double vector_font_size(const TextMetrics& m) {
  // The smaller of the two sizes is taken: one matches the capital height, the other keeps a
  // glyph's advance within the cell width.
  return std::min(m.cap_height / kCapEm, m.cell_width / kAdvanceEm);
}

double vector_glyph_offset(const TextMetrics& m) {
  // The glyph is shifted by half of what m.columns leaves beyond its advance at the chosen size.
  return (m.columns - vector_font_size(m) * kAdvanceEm) / 2.0;
}

std::string svg_document(const Recording& recording) {
  // A fresh writer is used on each call, because its body, definitions and id maps only ever grow.
  return SvgWriter(recording).document();
}
