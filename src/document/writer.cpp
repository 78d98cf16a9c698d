#include "document/writer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "document/cell_scan.h"
#include "document/document.h"
#include "platform/safe_file.h"

namespace {

const char* on_off(int value) {
  return value ? "ON" : "OFF";
}

// Longest line the reader takes.
constexpr size_t LINE_LIMIT = 999;

// True when the reader's number scan gives back exactly `v` from `text`.
bool reads_back(const char* text, float v) {
  float r = 0, second = 0;
  char op = 0;
  if (scan_cell(text, r, op, second) < 1) return false;
  if (std::isnan(v)) return std::isnan(r);
  return r == v && std::signbit(r) == std::signbit(v);
}

// The shortest text that reads back as `v`.
std::string shortest_text(float v) {
  char text[64];
  auto end = std::to_chars(text, text + sizeof text - 1, v).ptr;
  return std::string(text, end);
}

// A value as saved: "%f" when that reads back as the same float, so files that
// always read back look as they always did; otherwise the shortest text that does
// (1e-9 would come back as 0 from "0.000000").
std::string value_text(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
  if (reads_back(text, v)) return text;
  return shortest_text(v);
}

// One data line of values. A line the reader would find too long is written with
// the shortest texts; a line left blank (one column, nothing in it, no row title)
// would be skipped on reading, so its empty cell is written as the marker value.
std::string value_row(const std::vector<float>& row, bool has_title) {
  std::string line;
  for (bool shortest : {false, true}) {
    line.clear();
    for (int c = 0; c < doc.column_count; ++c) {
      if (c > 0) line += ',';
      float v = static_cast<size_t>(c) < row.size() ? row[c] : MISSING_VALUE;
      if (v == MISSING_VALUE) continue;
      if (v == OMIT_VALUE) {
        line += "OMIT";
      } else {
        line += shortest ? shortest_text(v) : value_text(v);
      }
    }
    if (line.size() <= LINE_LIMIT) break;
  }
  if (line.empty() && !has_title && doc.column_count == 1) line = "1e10";
  return line;
}

// A folder's own path, or empty when it cannot be resolved.
std::string resolved_folder(const std::string& file) {
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  char* path = realpath(folder.c_str(), nullptr);
  if (!path) return "";
  std::string resolved = path;
  std::free(path);
  return resolved;
}

// The name a DATAFILE line gives: the line's value as it was read; for a data file
// charted directly, its own name when the chart is saved beside it, else its full
// path (a chart saved elsewhere still finds it).
std::string data_file_name(const DataFileRef& ref, const char* target) {
  if (!ref.direct) return ref.name;
  const std::string folder = resolved_folder(ref.path);
  if (!folder.empty() && folder == resolved_folder(target)) {
    const size_t slash = ref.path.rfind('/');
    return slash == std::string::npos ? ref.path : ref.path.substr(slash + 1);
  }
  char* path = realpath(ref.path.c_str(), nullptr);
  if (!path) return ref.path;
  std::string full = path;
  std::free(path);
  return full;
}

// The data file a row came from, or null for a row of the chart's own lines.
const DataFileRef* data_file_of_row(int r) {
  for (const DataFileRef& ref : doc.data_files) {
    if (r >= ref.first_row && r - ref.first_row < ref.row_count) return &ref;
  }
  return nullptr;
}

// Writes the document's fields in the reader's format, to be saved as `target`;
// false when any write failed.
bool write_fields(FILE* f, const char* target) {
  bool ok = true;
  auto put = [&](int result) { ok = ok && result >= 0; };

  int type = doc.chart_type >= 0 && doc.chart_type < 3 ? doc.chart_type : CHART_BAR;
  put(std::fprintf(f, "PARMS:%c\n", CHART_TYPE_LETTERS[type]));
  for (const std::string* t : {&doc.first_title, &doc.second_title}) {
    if (!t->empty()) put(std::fprintf(f, "TITLE:%s\n", t->c_str()));
  }
  if (!doc.TITLEC.empty()) put(std::fprintf(f, "TITLEC:%s\n", doc.TITLEC.c_str()));
  if (!doc.TITLEV.empty()) put(std::fprintf(f, "TITLEV:%s\n", doc.TITLEV.c_str()));
  // Titles a data file gave are left to it while they are as it gave them (the
  // chart's own TITLEG lines would win over a changed file).
  const bool columns_from_data_file =
      doc.data_file_column_titles && *doc.data_file_column_titles == doc.column_titles &&
      static_cast<int>(doc.column_titles.size()) == doc.column_count;
  const bool first_from_data_file =
      doc.data_file_first_titleg && *doc.data_file_first_titleg == doc.first_titleg;
  if (!columns_from_data_file || !first_from_data_file) {
    put(std::fprintf(f, "TITLEG:%s\n", doc.first_titleg.c_str()));
  }
  for (int c = 0; c < doc.column_count && !columns_from_data_file; ++c) {
    const TitleSlot* slot =
        static_cast<size_t>(c) < doc.column_titles.size() ? &doc.column_titles[c] : nullptr;
    put(std::fprintf(f, "TITLEG:%s\n", slot && *slot ? (*slot)->c_str() : ""));
  }

  const int rows = std::min(doc.row_count, static_cast<int>(doc.data.size()));
  // A data file's line stands where its rows began; its rows are not copied in.
  auto put_data_files_at = [&](int r, bool and_after) {
    for (const DataFileRef& ref : doc.data_files) {
      if (ref.first_row == r || (and_after && ref.first_row > r)) {
        put(std::fprintf(f, "DATAFILE:%s\n", data_file_name(ref, target).c_str()));
      }
    }
  };
  for (int r = 0; r < rows; ++r) {
    if (r == doc.parse_row) put(std::fputs("PARSE\n", f));
    put_data_files_at(r, false);
    if (data_file_of_row(r)) continue;
    const bool has_title =
        r < ROW_TITLE_LIMIT && static_cast<size_t>(r) < doc.row_titles.size() && doc.row_titles[r];
    const size_t typed = static_cast<size_t>(r - doc.parse_row);
    if (doc.parse_row >= 0 && r >= doc.parse_row && typed < doc.typed_rows.size()) {
      put(std::fputs(doc.typed_rows[typed].c_str(), f));
    } else {
      put(std::fputs(value_row(doc.data[r], has_title).c_str(), f));
    }
    if (has_title) put(std::fprintf(f, ":%s", doc.row_titles[r]->c_str()));
    put(std::fputc('\n', f));
  }
  if (doc.parse_row >= rows) put(std::fputs("PARSE\n", f));
  put_data_files_at(rows, true);

  const std::pair<const char*, float> ranges[] = {{"MINX", doc.MINX}, {"MAXX", doc.MAXX},
                                                  {"XINC", doc.XINC}, {"MINY", doc.MINY},
                                                  {"MAXY", doc.MAXY}, {"YINC", doc.YINC}};
  for (const auto& [name, value] : ranges) {
    put(std::fprintf(f, "%s:%s\n", name, value_text(value).c_str()));
  }
  // The XY pairs are written also under another layout (whose line follows them and
  // wins on reading), so pairs entered in the data layout menu survive a save.
  for (const XYPair& p : doc.xy_pairs) {
    put(std::fprintf(f, "DATATYPE:XY%lld,%lld,%s\n", p.x_column + 1LL, p.y_column + 1LL,
                     value_text(p.z_value).c_str()));
  }
  if (doc.data_layout != LAYOUT_XY) {
    int layout = doc.data_layout >= 0 && doc.data_layout < LAYOUT_XY ? doc.data_layout : LAYOUT_GRC;
    put(std::fprintf(f, "DATATYPE:%s\n", DATA_LAYOUT_NAMES[layout]));
  }
  for (const FloatingTitle& t : doc.floating_titles) {
    put(std::fprintf(f, "TITLEF:%s,%s,%d,%s\n", value_text(t.x).c_str(), value_text(t.y).c_str(),
                     t.rotation, t.text.c_str()));
  }
  put(std::fprintf(f, "XAXIS:%s\nYAXIS:%s\nXTICKS:%s\nYTICKS:%s\nXSCALE:%s\nYSCALE:%s\n",
                   on_off(doc.XAXIS), on_off(doc.YAXIS), on_off(doc.XTICKS), on_off(doc.YTICKS),
                   on_off(doc.XSCALE), on_off(doc.YSCALE)));
  put(std::fprintf(f, "MEAN:%s\nXONY:%s\nYONX:%s\n", on_off(doc.MEAN), on_off(doc.XONY),
                   on_off(doc.YONX)));
  put(std::fprintf(f, "KEY:%s\nKEYPOS:%d\nSHADE:%d\n", on_off(doc.KEY), doc.KEYPOS, doc.SHADE));
  put(std::fprintf(f, "MAINTITLE:%s\nMAINXTITLE:%s\nXTITLES:%s\nYTITLE:%s\nFLOATTITLES:%s\n",
                   on_off(doc.MAINTITLE), on_off(doc.MAINXTITLE), on_off(doc.XTITLES),
                   on_off(doc.YTITLE), on_off(doc.FLOATTITLES)));
  put(std::fprintf(f, "THREED:%s\n", on_off(doc.THREED)));
  return ok && !std::ferror(f);
}

}  // namespace

int write_chart_description(const char* file_name) {
  const int error =
      write_file_safely(file_name, [file_name](FILE* f) { return write_fields(f, file_name); });
  errno = error;
  return error == 0 ? 1 : 0;
}
