/*
 * Checks that a chart description survives a save. It reads the text into a document, saves it
 * with the writer, reads the saved bytes back with the same options, and collects a line for each
 * field that differs. read_text feeds a string to the reader through a stdio stream, and
 * saved_text_of loads the save. compare walks the two documents into a Differences accumulator and
 * allows for what the writer drops on purpose: blank floating titles, leading white space and the
 * rounded cells of over-long rows. The two entry points differ only in how ranges left open are
 * filled: one uses a fixed `automatic` value, the other a completion callback run after each
 * reading.
 */
#include "document/round_trip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "document/document.h"
#include "document/saved_numbers.h"
#include "document/writer.h"

namespace {

// Unlike ==, NaN matches NaN here and the sign counts, so same_float(0.0f, -0.0f) is false and a
// sign lost in saving is reported.
bool same_float(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// Each failed check appends its label and a newline, so an empty text means no difference; a label
// repeats once per mismatching element.
struct Differences {
  std::string text;
  void add(const std::string& what) { text += what + "\n"; }
  template <typename T>
  void check(const char* what, const T& a, const T& b) {
    // Written as !(a == b) so a type only needs operator==.
    if (!(a == b)) add(what);
  }
  void check_float(const std::string& what, float a, float b) {
    if (!same_float(a, b)) add(what);
  }
};

ChartDocument read_text(const std::string& text, RememberedRanges& ranges,
                        const ReaderOptions& options, const std::string& name = "round trip") {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  // An empty text is read from /dev/null rather than from a zero-length memory stream, so the
  // reader still gets an open, empty stream.
  FILE* in = text.empty() ? std::fopen("/dev/null", "r") : fmemopen(copy.data(), text.size(), "r");
  // Closes the stream once reading returns, whether it returns normally or by an exception.
  struct Closer {
    FILE* f;
    ~Closer() {
      if (f) std::fclose(f);
    }
  } closer{in};
  return read_chart_description(in, name.c_str(), ranges, options);
}

// The ranges a document holds, in the order of RememberedRanges.
float ChartDocument::*const RANGE_FIELDS[] = {&ChartDocument::MINX, &ChartDocument::MAXX,
                                              &ChartDocument::XINC, &ChartDocument::MINY,
                                              &ChartDocument::MAXY, &ChartDocument::YINC};
// Indexed in step with RANGE_FIELDS; positions 2 and 5 are the increments, which
// round_trip_difference relies on.
float RememberedRanges::*const REMEMBERED[] = {&RememberedRanges::MINX, &RememberedRanges::MAXX,
                                               &RememberedRanges::XINC, &RememberedRanges::MINY,
                                               &RememberedRanges::MAXY, &RememberedRanges::YINC};

// False for a row of values that does not fit on one line with every value exact.
bool saved_exactly(const ChartDocument& a, size_t r) {
  // Rows from the PARSE row on are saved as typed, not as numbers, so their values are not
  // rounded.
  if (a.parse_row >= 0 && r >= static_cast<size_t>(a.parse_row)) return true;
  size_t title = 0;
  if (r < a.row_titles.size() && a.row_titles[r]) title = 1 + a.row_titles[r]->size();
  bool exact = true;
  // Mirrors the writer's room: 999 less ':' plus the title. For example, the title "Q1" takes 3,
  // leaving 996 characters; saved_cells clears `exact` once it has to shorten.
  saved_cells(table_row(a, static_cast<int>(r)), a.column_count, title < 999 ? 999 - title : 0,
              &exact);
  return exact;
}

void compare(const ChartDocument& a, const ChartDocument& b, Differences& d) {
  d.check("chart type", a.chart_type, b.chart_type);
  d.check("data layout", a.data_layout, b.data_layout);
  if (a.xy_pairs.size() != b.xy_pairs.size()) {
    d.add("XY pair count");
  } else {
    for (size_t i = 0; i < a.xy_pairs.size(); ++i) {
      d.check("XY pair columns", a.xy_pairs[i].x_column, b.xy_pairs[i].x_column);
      d.check("XY pair columns", a.xy_pairs[i].y_column, b.xy_pairs[i].y_column);
      d.check_float("XY pair z value", a.xy_pairs[i].z_value, b.xy_pairs[i].z_value);
    }
  }
  for (auto field : DOCUMENT_SWITCHES) d.check("a switch, KEYPOS or SHADE", a.*field, b.*field);
  d.check("first title", a.first_title, b.first_title);
  d.check("second title", a.second_title, b.second_title);
  d.check("TITLEC", a.TITLEC, b.TITLEC);
  d.check("TITLEV", a.TITLEV, b.TITLEV);
  d.check("first TITLEG", a.first_titleg, b.first_titleg);
  d.check("column titles", a.column_titles, b.column_titles);
  d.check("row titles", a.row_titles, b.row_titles);
  // A floating title of blanks only is left out of a save (it shows nothing and the
  // format cannot hold it); leading white space of the others is lost (the format
  // skips it before the text).
  std::vector<FloatingTitle> kept;
  // Each title is copied by value, so erasing its leading blanks leaves `a` untouched.
  for (FloatingTitle t : a.floating_titles) {
    const size_t start = t.text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string::npos) continue;
    t.text.erase(0, start);
    kept.push_back(t);
  }
  if (kept.size() != b.floating_titles.size()) {
    d.add("floating title count");
  } else {
    for (size_t i = 0; i < kept.size(); ++i) {
      const FloatingTitle &x = kept[i], &y = b.floating_titles[i];
      d.check_float("floating title x", x.x, y.x);
      d.check_float("floating title y", x.y, y.y);
      d.check("floating title rotation", x.rotation, y.rotation);
      d.check("floating title text", x.text, y.text);
    }
  }
  d.check("row count", a.row_count, b.row_count);
  d.check("column count", a.column_count, b.column_count);
  // Both the cell count and column_count must match before table_row on `b` lays out rows like
  // `a`.
  if (a.cells.size() != b.cells.size() || a.column_count != b.column_count) {
    d.add("data cells");
  } else {
    const int rows = stored_rows(a);
    const size_t columns = static_cast<size_t>(std::max(a.column_count, 0));
    for (int r = 0; r < rows; ++r) {
      const float* x = table_row(a, r);
      const float* y = table_row(b, r);
      if (!saved_exactly(a, static_cast<size_t>(r))) {
        // Too long a row for one line: its values are rounded, its markers kept.
        for (size_t c = 0; c < columns; ++c) {
          // A marker on either side must match exactly, while plain values of this row may differ
          // by rounding.
          if (is_marker(x[c]) || is_marker(y[c]))
            d.check_float("row " + std::to_string(r) + " markers", x[c], y[c]);
        }
        continue;
      }
      for (size_t c = 0; c < columns; ++c) {
        d.check_float("row " + std::to_string(r) + " column " + std::to_string(c), x[c], y[c]);
      }
    }
  }
  d.check("PARSE row", a.parse_row, b.parse_row);
  if (a.data_files.size() != b.data_files.size()) {
    d.add("data file count");
  } else {
    for (size_t i = 0; i < a.data_files.size(); ++i) {
      d.check("data file path", a.data_files[i].path, b.data_files[i].path);
      d.check("data file rows", a.data_files[i].first_row, b.data_files[i].first_row);
      d.check("data file rows", a.data_files[i].row_count, b.data_files[i].row_count);
    }
  }
  // Formula rows are compared as their typed text, not as values.
  d.check("formulas as typed", a.typed_rows, b.typed_rows);
}

}  // namespace

namespace {

// `ok` is false only when the file cannot be opened; otherwise the text holds whatever fread
// returned in 4096-byte blocks.
std::string saved_text_of(const std::string& path, bool& ok) {
  std::FILE* saved = std::fopen(path.c_str(), "r");
  ok = saved != nullptr;
  std::string text;
  if (!saved) return text;
  char block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, saved)) > 0;) text.append(block, n);
  std::fclose(saved);
  return text;
}

}  // namespace

std::string round_trip_difference(const std::string& text, const std::string& path, float automatic,
                                  bool* first_read, const ReaderOptions& options,
                                  const std::string& chart_name) {
  RememberedRanges given{};
  ChartDocument doc = read_text(text, given, options, chart_name);
  // Set only after the first reading returns, so a caller seeing it true knows a later error came
  // from the save or the second reading.
  if (first_read) *first_read = true;
  for (size_t i = 0; i < std::size(RANGE_FIELDS); ++i) {
    const float v = given.*REMEMBERED[i];
    // A range the file left out reads as MISSING_VALUE and takes `automatic`. For example, with
    // 0.1 and no XINC line, doc.XINC becomes 0.1.
    doc.*RANGE_FIELDS[i] = v != MISSING_VALUE ? v : automatic;
  }
  // This snapshot, taken before the save, is what the second reading is checked against.
  const ChartDocument first = doc;
  if (!write_chart_description(doc, path.c_str())) return "the save failed\n";
  bool opened = false;
  const std::string saved_text = saved_text_of(path, opened);
  if (!opened) return "the save cannot be opened\n";

  RememberedRanges again{};
  const ChartDocument second = read_text(saved_text, again, options, chart_name);
  Differences d;
  compare(first, second, d);
  for (size_t i = 0; i < std::size(RANGE_FIELDS); ++i) {
    float saved_value = first.*RANGE_FIELDS[i];
    // An increment reading would refuse is not saved: it reads back as not given.
    const bool increment = i == 2 || i == 5;
    // Follows the writer, which skips increments that are not positive and finite. An XINC of 0
    // becomes MISSING_VALUE and is not checked, while an automatic 1e-9 is positive, saved and
    // checked.
    if (increment && !(saved_value > 0 && std::isfinite(saved_value))) saved_value = MISSING_VALUE;
    // A range of 1e10 is the marker of a range not given: it reads back as not given.
    if (saved_value != MISSING_VALUE) d.check_float("a range", saved_value, again.*REMEMBERED[i]);
  }
  return d.text;
}

std::string round_trip_difference(const std::string& text, const std::string& path,
                                  const CompleteChart& complete, bool* first_read,
                                  const ReaderOptions& options) {
  RememberedRanges given{};
  ChartDocument doc = read_text(text, given, options);
  // Completion runs after each reading with that reading's ranges, so both sides are compared in
  // their completed state.
  complete(doc, given);
  if (first_read) *first_read = true;
  const ChartDocument first = doc;
  if (!write_chart_description(doc, path.c_str())) return "the save failed\n";
  bool opened = false;
  const std::string saved_text = saved_text_of(path, opened);
  if (!opened) return "the save cannot be opened\n";

  RememberedRanges again{};
  // `doc` is reused for the second reading; `first` keeps the completed document as it was saved.
  doc = read_text(saved_text, again, options);
  complete(doc, again);
  Differences d;
  compare(first, doc, d);
  const char* const names[] = {"MINX", "MAXX", "XINC", "MINY", "MAXY", "YINC"};
  for (size_t i = 0; i < std::size(RANGE_FIELDS); ++i) {
    // Here the completed document ranges are compared directly, rather than the remembered ones,
    // so a completion that works out different values after reading back is reported under the
    // range's name.
    d.check_float(names[i], first.*RANGE_FIELDS[i], doc.*RANGE_FIELDS[i]);
  }
  return d.text;
}
