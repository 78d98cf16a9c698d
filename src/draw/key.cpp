// The key: its text and width built from the layout and titles, its box placed by
// KEYPOS, and its painting with one sample of shading, marker or line per entry.
#include "draw/key.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "devices/utf8.h"
#include "document/document.h"
#include "draw/shading.h"
#include "layout/chart.h"
#include "layout/chart_lines.h"
#include "layout/scales.h"
#include "platform/errors.h"
#include "screen/menu_record.h"

namespace {

constexpr const char* INDENT = "    ";
constexpr const char* ENTRY_SEPARATOR = "\n\n    ";
constexpr const char* ABSENT_TITLE = " ";
constexpr const char* XY_JOINER = " v. ";
constexpr const char* NO_KEY = "No key ";
constexpr int NO_KEY_WIDTH = 8;
// Only this many entries get their title written into the key text.
constexpr int ENTRY_TEXT_LIMIT = 100;

int cell_width(Canvas& canvas) {
  return canvas.charbox().width();
}
int cell_height(Canvas& canvas) {
  return canvas.charbox().height();
}

std::string_view stripped(const std::string& title) {
  size_t start = title.find_first_not_of(" \t\n\r\v\f");
  if (start == std::string::npos) return {};
  return std::string_view(title).substr(start);
}

// Appends a title without its leading white space, or the blank of an absent title.
void append_title(std::string& text, const std::string* title) {
  if (title == nullptr) {
    text += ABSENT_TITLE;
  } else {
    text += stripped(*title);
  }
}

// Length as stored, leading white space included; an absent title counts as one.
int raw_length(const std::string* title) {
  return title == nullptr ? 1 : static_cast<int>(text_char_count(*title));
}

const std::string* column_title(const ChartDocument& doc, int column) {
  return title_text(doc, {TitleRef::Kind::column, column});
}
const std::string* row_title(const ChartDocument& doc, int row) {
  return title_text(doc, {TitleRef::Kind::row, row});
}

// A heading line, then one entry every second line (GRC: columns, GCR: rows).
void build_grouped_text(Chart& chart, std::string& text, const std::string& heading, int entries,
                        const std::string* (*entry_title)(const ChartDocument&, int)) {
  text = INDENT;
  text += stripped(heading);
  text += "\n    ";
  int width = static_cast<int>(text_char_count(stripped(heading)));
  for (int i = 0; i < entries && i < ENTRY_TEXT_LIMIT; ++i) {
    const std::string* title = entry_title(chart.doc, i);
    append_title(text, title);
    width = std::max(width, raw_length(title));
    text += ENTRY_SEPARATOR;
  }
  chart.key_entry_count = entries;
  chart.key_width = width + 6;
}

// A blank heading, then "y title v. x title" for every XY pair.
void build_xy_text(Chart& chart, std::string& text) {
  const ChartDocument& doc = chart.doc;
  text = " \n    ";
  int width = 0;
  for (const XYPair& pair : doc.xy_pairs) {
    const std::string* x_title = column_title(doc, pair.x_column);
    const std::string* y_title = column_title(doc, pair.y_column);
    append_title(text, y_title);
    text += XY_JOINER;
    append_title(text, x_title);
    text += ENTRY_SEPARATOR;
    width = std::max(width, raw_length(x_title) + raw_length(y_title));
  }
  chart.key_entry_count = static_cast<int>(doc.xy_pairs.size());
  chart.key_width = width + 11;
}

void build_text(Chart& chart) {
  const ChartDocument& doc = chart.doc;
  std::string text;
  switch (doc.data_layout) {
    case DataLayout::grc:
      build_grouped_text(chart, text, doc.first_titleg, doc.column_count, column_title);
      break;
    case DataLayout::gcr:
      build_grouped_text(chart, text, doc.TITLEC, doc.row_count, row_title);
      break;
    case DataLayout::xy:
      if (doc.xy_pairs.size() != 1) {
        build_xy_text(chart, text);
        break;
      }
      [[fallthrough]];
    default:  // GR and GC: every series has the same shading, nothing to tell apart
      text = NO_KEY;
      chart.key_entry_count = 0;
      chart.key_width = NO_KEY_WIDTH;
      break;
  }
  chart.key_text.swap(text);
}

// The key cell position for KEYPOS; other values keep the last one.
void place_key(Canvas& canvas, Chart& chart) {
  const ChartDocument& doc = chart.doc;
  const Box& p = chart.plot_box;
  const Box& d = canvas.displaybox();
  const int n = chart.key_entry_count;
  if (doc.KEYPOS >= 1 && doc.KEYPOS <= 4) {
    const float cw = static_cast<float>(cell_width(canvas));
    const float ch = static_cast<float>(cell_height(canvas));
    const float entry_rows = 2.0f * static_cast<float>(n);
    const bool left = doc.KEYPOS == 1 || doc.KEYPOS == 3;
    const bool top = doc.KEYPOS == 1 || doc.KEYPOS == 2;
    float column = left ? (static_cast<float>(p.x1) - static_cast<float>(d.x1)) / cw + 4.0f
                        : (static_cast<float>(p.x2) - static_cast<float>(d.x1)) / cw -
                              static_cast<float>(chart.key_width) - 4.0f;
    float row = top ? (static_cast<float>(p.y2) - static_cast<float>(d.y1)) / ch - entry_rows - 1.0f
                    : (static_cast<float>(p.y1) - static_cast<float>(d.y1)) / ch - 1.0f;
    chart.key_column = to_pixel(column);
    chart.key_row = to_pixel(row);
  } else if (doc.KEYPOS == 5) {
    const double cw = cell_width(canvas);
    const double ch = cell_height(canvas);
    double column = (0.6 * p.x1 + 0.4 * p.x2 - d.x1) / cw;
    double row = (0.3 * p.y1 + 0.7 * p.y2 - d.y1) / ch - 2.0 * n - 1.0;
    chart.key_column = to_pixel(column);
    chart.key_row = to_pixel(row);
  }
}

// A rising line three cells wide whose middle lies at the middle of the text line.
void draw_line_sample(Canvas& canvas, const Chart& chart, int x, int y, int shade) {
  const int cw = cell_width(canvas);
  const double middle = y - 0.5 * cell_height(canvas);
  draw_styled_line(canvas, chart, x, to_pixel(middle), x + 3 * cw, to_pixel(middle + 3 * cw),
                   shade);
}

// One sample at the lower left corner (x, y) of an entry's text line.
void draw_key_sample(Canvas& canvas, const Chart& chart, int x, int y, int shade) {
  const ChartDocument& doc = chart.doc;
  const int cw = cell_width(canvas);
  const int ch = cell_height(canvas);
  switch (doc.chart_type) {
    case ChartType::bar: {
      Box box{x, y, x + 2 * cw, y + ch};
      shade_box(canvas, chart, box, shade);
      break;
    }
    case ChartType::scatter:
      draw_marker(canvas, chart, x + cw, to_pixel(y + 0.5 * ch), shade);
      if (doc.data_layout == DataLayout::xy && (doc.MEAN || doc.YONX || doc.XONY)) {
        draw_line_sample(canvas, chart, x, y, shade);
      }
      break;
    case ChartType::line:
      draw_line_sample(canvas, chart, x, y, shade);
      break;
    default:
      break;
  }
}

}  // namespace

void build_key_text(Chart& chart, Screen& screen) {
  Canvas& canvas = screen.canvas;
  try {
    build_text(chart);
  } catch (const std::bad_alloc&) {
    report_error("Out of memory (realloc failed)");
  }
  place_key(canvas, chart);
  MenuRecord& box = screen.menu_table[MenuIndex::key_box];
  init_menu_record(canvas, box, chart.key_column, chart.key_row, chart.key_width,
                   2 * chart.key_entry_count + 1, chart.key_text.c_str());
  box.save_under = 0;
}

void draw_key(const Chart& chart, Screen& screen) {
  Canvas& canvas = screen.canvas;
  if (!chart.doc.KEY) return;
  MenuRecord& box = screen.menu_table[MenuIndex::key_box];
  show_menu(canvas, box);
  const int cw = cell_width(canvas);
  const long long ch = cell_height(canvas);
  for (int i = 0; i < chart.key_entry_count; ++i) {
    const int shade = effective_shade(chart, i + 3);
    const int y = to_pixel(static_cast<double>(box.box.y2 - (i + 1LL) * 2 * ch));
    draw_key_sample(canvas, chart, box.box.x1 + cw, y, shade);
  }
}
