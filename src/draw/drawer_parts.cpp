/*
 * Draws what the series drawers share after their points: the 3-D drop line, the regression and
 * mean lines, and the category label. draw_lines_and_label puts the lines down before the label.
 */
#include "draw/drawer_parts.h"

#include "layout/chart_lines.h"
#include "layout/titles.h"

namespace drawer_parts {

namespace {

// A line whose valid flag is off draws nothing; its shade passes through effective_shade, so the
// document's SHADE can replace it.
void draw_series_line(Canvas& canvas, const Chart& chart, const LineRecord& line) {
  if (!line.valid) return;
  draw_chart_line(canvas, chart, line.x1, line.y1, line.x2, line.y2,
                  effective_shade(chart, line.shade));
}

}  // namespace

void draw_drop_line(Canvas& canvas, const Chart& chart, const Displaced& d) {
  // Shade 0, not the point's own, at one x from the displaced zero level up to the point.
  draw_chart_line(canvas, chart, d.x, d.floor, d.x, d.y, 0);
}

void draw_series_lines(Canvas& canvas, const Chart& chart, const Series& series) {
  const ChartDocument& doc = chart.doc;
  if (!doc.YONX && !doc.XONY && !doc.MEAN) return;
  // One call gives all three lines; each is then drawn only if its switch is on.
  const SeriesLines lines = series.lines();
  if (doc.YONX) draw_series_line(canvas, chart, lines.YONX);
  if (doc.XONY) draw_series_line(canvas, chart, lines.XONY);
  if (doc.MEAN) draw_series_line(canvas, chart, lines.MEAN);
}

const std::string* label_text(const Chart& chart, const Series& series) {
  return chart.doc.XTITLES ? title_text(chart.doc, series.name) : nullptr;
}

void draw_label(Canvas& canvas, const Chart& chart, const Series& series, double label_drop) {
  const ChartDocument& doc = chart.doc;
  const std::string* title = label_text(chart, series);
  if (title == nullptr) return;
  // The range is a float difference, as on the axes; the product with the drop and
  // the difference from MINY are worked in double.
  const float range = doc.MAXY - doc.MINY;
  // With MINY 0, MAXY 10 and a drop of 1/12, y = 0 - 10/12 ≈ -0.833, under the axis.
  float y =
      narrow_to_float(static_cast<double>(doc.MINY) - static_cast<double>(range) * label_drop);
  draw_chart_text(canvas, chart, series.label_position, y, 0, title->c_str());
}

void draw_lines_and_label(Canvas& canvas, const Chart& chart, const Series& series,
                          double label_drop) {
  draw_series_lines(canvas, chart, series);
  draw_label(canvas, chart, series, label_drop);
}

}  // namespace drawer_parts
