#include "layout/describe.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <type_traits>

#include "devices/utf8.h"
#include "layout/axes.h"

namespace {

// A title as one line of plain text: without the blanks around it, control
// characters as "?", a byte that is no UTF-8 as U+FFFD (the text picture shows the
// same).
std::string plain_text(std::string_view title) {
  const size_t first = title.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string_view::npos) return {};
  title = title.substr(first, title.find_last_not_of(" \t\r\n\v\f") - first + 1);
  std::string out;
  for (size_t at = 0; at < title.size();) {
    const auto byte = static_cast<unsigned char>(title[at]);
    const TextChar c = byte < 0x80 ? TextChar{byte, true, 1} : next_text_char(title.substr(at));
    at += c.length;
    char32_t code = c.is_byte && c.code >= 0x80 ? U'\uFFFD' : static_cast<char32_t>(c.code);
    if (code < 32 || (code >= 127 && code < 160)) code = U'?';
    append_utf8(out, code);
  }
  return out;
}

// The text of a title slot as plain text; empty for an absent slot.
std::string plain_title(const ChartDocument& d, const TitleRef& ref) {
  const std::string* text = title_text(d, ref);
  return text ? plain_text(*text) : std::string();
}

bool holds_value(float v) {
  return !is_marker(v);
}

// What the description tells of one series, in the series build's own arithmetic
// (32-bit floats, sums in point order), so that its mean and slopes are those of the
// lines drawn.
struct SeriesFacts {
  int n = 0;
  float x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  float x_mean = 0, y_mean = 0;
  bool has_y_on_x = false, has_x_on_y = false;
  float slope_y_on_x = 0, slope_x_on_y = 0;
};

// Calls `f(x, y)` on each point of the series that holds a value in both coordinates,
// in order. An XY series' rows are read straight: a row makes such a point exactly
// when neither of its two cells is a marker (its z plays no part here).
template <typename F>
void for_each_value(const Series& series, F&& f) {
  const PointSource& points = series.points;
  if (points.kind != PointSource::Kind::XY) {
    series.for_each_point([&f](const Point& p) {
      if (holds_value(p.x) && holds_value(p.y)) f(p.x, p.y);
    });
    return;
  }
  // The two markers' bits differ in one bit only: a cell is a marker exactly when its
  // bits with that one set are the omitted-cell marker's.
  constexpr uint32_t kMarkerBit =
      std::bit_cast<uint32_t>(MISSING_VALUE) ^ std::bit_cast<uint32_t>(OMIT_VALUE);
  static_assert(std::popcount(kMarkerBit) == 1);
  constexpr uint32_t kMarker = std::bit_cast<uint32_t>(OMIT_VALUE) | kMarkerBit;
  const auto x_column = static_cast<size_t>(points.x_column);
  const auto y_column = static_cast<size_t>(points.y_column);
  const size_t stride = points.stride;
  const float* cell = points.cells;
  for (int r = 0; r < points.count; ++r, cell += stride) {
    const float x = cell[x_column], y = cell[y_column];
    if ((std::bit_cast<uint32_t>(x) | kMarkerBit) != kMarker &&
        (std::bit_cast<uint32_t>(y) | kMarkerBit) != kMarker)
      f(x, y);
  }
}

// The facts of a series; its slopes (and the sums of squares and second pass they
// take) only when `slopes`.
SeriesFacts facts_of(const Series& series, bool slopes) {
  SeriesFacts f;
  float sx = 0, sy = 0, sxx = 0, syy = 0;
  auto first_pass = [&](auto squares) {
    for_each_value(series, [&](float x, float y) {
      if (f.n == 0) {
        f.x_min = f.x_max = x;
        f.y_min = f.y_max = y;
      }
      f.x_min = std::min(f.x_min, x);
      f.x_max = std::max(f.x_max, x);
      f.y_min = std::min(f.y_min, y);
      f.y_max = std::max(f.y_max, y);
      ++f.n;
      sx += x;
      sy += y;
      if constexpr (decltype(squares)::value) {
        sxx += x * x;
        syy += y * y;
      }
    });
  };
  if (slopes)
    first_pass(std::true_type{});
  else
    first_pass(std::false_type{});
  if (f.n == 0) return f;
  const float count = static_cast<float>(f.n);
  f.x_mean = sx / count;
  f.y_mean = sy / count;
  if (!slopes) return f;
  float s = 0;
  for_each_value(series, [&](float x, float y) { s += (x - f.x_mean) * (y - f.y_mean); });
  const float x_spread = sxx - sx * sx / count;
  const float y_spread = syy - sy * sy / count;
  if (x_spread != 0) {
    f.has_y_on_x = true;
    f.slope_y_on_x = s / x_spread;
  }
  if (y_spread != 0) {
    f.has_x_on_y = true;
    f.slope_x_on_y = s / y_spread;
  }
  return f;
}

// "left = slope right + intercept", e.g. "y = 0.5 x + 1.2" or "x = -2 y - 3".
std::string equation(const char* left, const char* right, double slope, double intercept,
                     int slope_decimals, int intercept_decimals) {
  std::string text =
      std::string(left) + " = " + describe_number(slope, slope_decimals) + " " + right;
  if (std::isnan(intercept) || intercept >= 0) {
    text += " + " + describe_number(intercept, intercept_decimals);
  } else {
    text += " - " + describe_number(-intercept, intercept_decimals);
  }
  return text;
}

const char* chart_type_words(ChartType type) {
  switch (type) {
    case ChartType::scatter:
      return "scatter chart";
    case ChartType::line:
      return "line graph";
    case ChartType::bar:
    default:
      return "bar chart";
  }
}

// The name of an XY series: its y column's title against its x column's, as the key
// has them ("column N" for a column without a title).
std::string xy_series_name(const ChartDocument& d, const Series& series) {
  // The three lines carry the pair's shade index, which is its place in the list + 3.
  const int pair = series.line_shade - 3;
  if (pair < 0 || static_cast<size_t>(pair) >= d.xy_pairs.size()) return "(no name)";
  auto column_name = [&](int c) {
    std::string t = plain_title(d, {TitleRef::Kind::column, c});
    return t.empty() ? "column " + std::to_string(c + 1) : t;
  };
  const XYPair& p = d.xy_pairs[static_cast<size_t>(pair)];
  return column_name(p.y_column) + " against " + column_name(p.x_column);
}

}  // namespace

std::string fixed_digits(double v, int decimals) {
  // std::to_chars promises printf's digits; a finite double has at most 309 digits
  // before the point, and no more than 60 are asked for after it.
  char buffer[400];
  const std::to_chars_result written = std::to_chars(
      buffer, buffer + sizeof buffer, v, std::chars_format::fixed, std::clamp(decimals, 0, 60));
  if (written.ec != std::errc()) return {};
  return std::string(buffer, written.ptr);
}

std::string describe_number(double v, int decimals) {
  if (std::isnan(v)) return "not a number";
  if (std::isinf(v)) return v > 0 ? "infinity" : "minus infinity";
  decimals = std::clamp(decimals, 0, 60);
  // Six significant digits, but never fewer decimals than asked for.
  const int before_point = v == 0 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
  const int shown = std::clamp(std::max(decimals, 6 - before_point), 0, 60);
  std::string text = fixed_digits(v, shown);
  if (text.empty()) return "0";
  // Trailing zeros beyond the decimals asked for go, and the point with them.
  if (shown > decimals) {
    const size_t point = text.find('.');
    size_t keep = text.size();
    while (keep > point + 1 + static_cast<size_t>(decimals) && text[keep - 1] == '0') --keep;
    if (keep == point + 1) --keep;
    text.resize(keep);
  }
  // A value that rounds to zero reads "0", not "-0".
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::string described_title(const ChartDocument& d) {
  if (!d.MAINTITLE) return {};
  std::string title = plain_text(d.first_title);
  const std::string second = plain_text(d.second_title);
  if (!second.empty()) title += (title.empty() ? "" : "\n") + second;
  return title;
}

std::string describe_chart(const DescribedChart& chart) {
  const ChartDocument& d = chart.document;
  std::string out;
  auto fact = [&](const std::string& name, const std::string& value) {
    out += name;
    out += ": ";
    out += value;
    out += '\n';
  };
  fact("Chart type", chart_type_words(d.chart_type));
  fact("3-D", d.THREED ? "on" : "off");
  if (d.MAINTITLE) {
    const std::string first = plain_text(d.first_title);
    const std::string second = plain_text(d.second_title);
    if (!first.empty()) fact("Title", first);
    if (!second.empty()) fact("Second title line", second);
  }
  if (d.MAINXTITLE) {
    const std::string t = plain_title(d, chart.x_title);
    if (!t.empty()) fact("X axis title", t);
  }
  if (d.YTITLE) {
    const std::string t = plain_title(d, chart.y_title);
    if (!t.empty()) fact("Y axis title", t);
  }
  if (d.FLOATTITLES) {
    for (const FloatingTitle& t : d.floating_titles) {
      const std::string text = plain_text(t.text);
      if (!text.empty()) fact("Floating title", text);
    }
  }
  const int xd = label_decimals(d.XINC), yd = label_decimals(d.YINC);
  fact("X axis range", describe_number(d.MINX, xd) + " to " + describe_number(d.MAXX, xd));
  fact("X axis increment", describe_number(d.XINC, xd));
  fact("Y axis range", describe_number(d.MINY, yd) + " to " + describe_number(d.MAXY, yd));
  fact("Y axis increment", describe_number(d.YINC, yd));
  fact("Number of series", std::to_string(chart.series.size()));

  const bool xy = d.data_layout == DataLayout::xy;
  // All values of a GR or GC series stand at one x: every line is its mean line.
  const bool regression = d.data_layout != DataLayout::gr && d.data_layout != DataLayout::gc;
  for (size_t i = 0; i < chart.series.size(); ++i) {
    const Series s = chart.series[i];
    const SeriesLines lines = d.MEAN || d.YONX || d.XONY ? s.lines() : SeriesLines{};
    const std::string series = "Series " + std::to_string(i + 1);
    std::string name = xy ? xy_series_name(d, s) : plain_title(d, s.name);
    fact(series + " name", name.empty() ? "(no name)" : name);
    const SeriesFacts f = facts_of(s, d.YONX || d.XONY);
    fact(series + " number of values", std::to_string(f.n));
    if (f.n == 0) continue;
    fact(series + " minimum", describe_number(f.y_min, yd));
    fact(series + " maximum", describe_number(f.y_max, yd));
    fact(series + " mean", describe_number(f.y_mean, yd));
    if (xy) {
      fact(series + " x minimum", describe_number(f.x_min, xd));
      fact(series + " x maximum", describe_number(f.x_max, xd));
      fact(series + " x mean", describe_number(f.x_mean, xd));
    }
    const std::string mean_line = "y = " + describe_number(f.y_mean, yd);
    auto line_fact = [&](const char* which, const LineRecord& line, const std::string& text) {
      fact(series + " " + which, line.valid ? text : "not defined");
    };
    if (d.MEAN) line_fact("mean line", lines.MEAN, mean_line);
    if (d.YONX) {
      const double b = f.slope_y_on_x;
      line_fact("Y-on-X line", lines.YONX,
                !regression || !f.has_y_on_x
                    ? mean_line
                    : equation("y", "x", b, f.y_mean - static_cast<double>(f.x_mean) * b, yd, yd));
    }
    if (d.XONY) {
      const double b = f.slope_x_on_y;
      line_fact("X-on-Y line", lines.XONY,
                !regression || !f.has_x_on_y
                    ? mean_line
                    : equation("x", "y", b, f.x_mean - static_cast<double>(f.y_mean) * b, xd, xd));
    }
  }
  return out;
}
