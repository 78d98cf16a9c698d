#include "layout/axes.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "document/document.h"
#include "layout/chart_lines.h"
#include "layout/titles.h"

namespace {

// Most ticks (and labels) one axis loop draws. Far more than a plot box has pixels,
// so it only bounds loops that would otherwise run for ages.
constexpr int MAX_TICKS = 10000;

// Calls draw(t) for t = ceil(low / inc) * inc, t += inc while t <= high, all in
// floats as the labels and ticks must line up with them. The loop draws nothing for
// an increment that is not a positive finite number or for non-finite ends, and stops
// when adding the increment no longer moves t or after MAX_TICKS ticks.
template <typename Draw>
void for_each_tick(float low, float high, float inc, Draw draw) {
  if (!(inc > 0) || !std::isfinite(inc) || !std::isfinite(low) || !std::isfinite(high)) return;
  const float start =
      static_cast<float>(std::ceil(static_cast<double>(low / inc)) * static_cast<double>(inc));
  int count = 0;
  for (float t = start; t <= high && count < MAX_TICKS; ++count) {
    draw(t);
    const float next = t + inc;
    if (next == t) break;
    t = next;
  }
}

// One number label: the value with `decimals` decimals, whatever its length. A tick
// at zero can start as a negative zero (ceil(-0.5) * inc); it reads "0", not "-0".
std::string label_text(float value, int decimals) {
  if (value == 0) value = 0.0f;
  char small[32];
  const int n = std::snprintf(small, sizeof small, "%.*f", decimals, static_cast<double>(value));
  if (n < 0) return std::string();
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.*f", decimals, static_cast<double>(value));
  big.resize(static_cast<size_t>(n));
  return big;
}

}  // namespace

int label_decimals(float increment) {
  const double inc = increment;
  // log10 of anything but a positive finite number has no use here (and would not
  // convert to an int); such increments draw no labels anyway.
  if (!(inc > 0) || !std::isfinite(inc)) return 0;
  int d = -static_cast<int>(std::trunc(std::log10(inc)));
  if (d < 0) d = 0;
  while (d < 5) {
    const double a = std::pow(10.0, d) * inc;
    if (a - std::floor(a) < 0.01 || a - std::ceil(a) > -0.01) break;
    ++d;
  }
  return d;
}

void draw_axes(Canvas& canvas, const Chart& chart) {
  const ChartDocument& doc = chart.doc;
  const float y_cross = (doc.MINY > 0 || doc.MAXY < 0) ? doc.MINY : 0.0f;
  const float x_cross = (doc.MINX > 0 || doc.MAXX < 0) ? doc.MINX : 0.0f;
  const float x_range = doc.MAXX - doc.MINX;
  const float y_range = doc.MAXY - doc.MINY;

  if (doc.XAXIS) draw_chart_line(canvas, chart, doc.MINX, y_cross, doc.MAXX, y_cross, 0);
  if (doc.YAXIS) draw_chart_line(canvas, chart, x_cross, doc.MINY, x_cross, doc.MAXY, 0);

  if (doc.XTICKS) {
    const float foot = y_cross - y_range / 50;
    for_each_tick(doc.MINX, doc.MAXX, doc.XINC,
                  [&](float t) { draw_chart_line(canvas, chart, t, foot, t, y_cross, 0); });
  }
  if (doc.YTICKS) {
    const float left = x_cross - x_range / 150;
    for_each_tick(doc.MINY, doc.MAXY, doc.YINC,
                  [&](float t) { draw_chart_line(canvas, chart, left, t, x_cross, t, 0); });
  }
  if (doc.XSCALE) {
    const int d = label_decimals(doc.XINC);
    const float label_y = doc.MINY - y_range / 12;
    for_each_tick(doc.MINX, doc.MAXX, doc.XINC, [&](float t) {
      draw_chart_text(canvas, chart, t - x_range / 80, label_y, 0, label_text(t, d).c_str());
    });
  }
  if (doc.YSCALE) {
    const int d = label_decimals(doc.YINC);
    // 0.03 is a double constant: the position is worked in doubles, then narrowed.
    const float label_x = static_cast<float>(doc.MINX - 0.03 * x_range);
    for_each_tick(doc.MINY, doc.MAXY, doc.YINC, [&](float t) {
      draw_chart_text(canvas, chart, label_x, t - y_range / 25, 90, label_text(t, d).c_str());
    });
  }
}
