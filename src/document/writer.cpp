#include "document/writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/saved_numbers.h"
#include "platform/safe_file.h"

namespace {

const char* on_off(int value) {
  return value ? "ON" : "OFF";
}

// Longest line the reader takes.
constexpr size_t LINE_LIMIT = 999;

// Writes the document's fields in the reader's format; false when any write failed.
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

// The data file row `r` came from, or null for a row of the chart's own lines.
const DataFileRef* data_file_of_row(const ChartDocument& doc, int r) {
  for (const DataFileRef& ref : doc.data_files) {
    if (r >= ref.first_row && r - ref.first_row < ref.row_count) return &ref;
  }
  return nullptr;
}

// Writes the document's fields in the reader's format, to be saved as `target`;
// false when any write failed.
bool write_fields(const ChartDocument& doc, FILE* f, const char* target) {
  bool ok = true;
  auto put = [&](int result) { ok = ok && result >= 0; };

  int type = static_cast<int>(doc.chart_type);
  if (type < 0 || type > static_cast<int>(ChartType::line)) type = static_cast<int>(ChartType::bar);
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

  const int rows = stored_rows(doc);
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
    if (data_file_of_row(doc, r)) continue;
    const bool has_title =
        r < ROW_TITLE_LIMIT && static_cast<size_t>(r) < doc.row_titles.size() && doc.row_titles[r];
    const std::string title = has_title ? ":" + *doc.row_titles[r] : std::string();
    const size_t typed = static_cast<size_t>(r - doc.parse_row);
    std::string cells;
    if (doc.parse_row >= 0 && r >= doc.parse_row && typed < doc.typed_rows.size()) {
      cells = doc.typed_rows[typed];
    } else {
      const size_t room = LINE_LIMIT - std::min(LINE_LIMIT, title.size());
      cells = saved_cells(table_row(doc, r), doc.column_count, room);
    }
    // Reading skips a blank line: a row with nothing in it and no title keeps its
    // place with an empty title (rows past the titled ones drop it again). A single
    // empty value cell is written as the marker value instead, as it always was.
    std::string line = cells + title;
    if (is_blank_line(line)) {
      const bool typed_row = doc.parse_row >= 0 && r >= doc.parse_row;
      line = !typed_row && cells.empty() && doc.column_count == 1 ? "1e10" : cells + ":";
    }
    line += '\n';
    put(std::fputs(line.c_str(), f));
  }
  if (doc.parse_row >= rows) put(std::fputs("PARSE\n", f));
  put_data_files_at(rows, true);
  const std::pair<const char*, float> ranges[] = {{"MINX", doc.MINX}, {"MAXX", doc.MAXX},
                                                  {"XINC", doc.XINC}, {"MINY", doc.MINY},
                                                  {"MAXY", doc.MAXY}, {"YINC", doc.YINC}};
  for (const auto& [name, value] : ranges) {
    // An increment the reader would refuse (none is left once a chart is completed)
    // is not written: reading works one out from the range instead.
    const bool increment = std::strcmp(name + 1, "INC") == 0;
    if (increment && !(value > 0 && std::isfinite(value))) continue;
    put(std::fprintf(f, "%s:%s\n", name, saved_number(value).c_str()));
  }
  // The XY pairs are written also under another layout (whose line follows them and
  // wins on reading), so pairs entered in the data layout menu survive a save.
  for (const XYPair& p : doc.xy_pairs) {
    put(std::fprintf(f, "DATATYPE:XY%lld,%lld,%s\n", p.x_column + 1LL, p.y_column + 1LL,
                     saved_number(p.z_value).c_str()));
  }
  if (doc.data_layout != DataLayout::xy) {
    int layout = static_cast<int>(doc.data_layout);
    if (layout < 0 || layout > static_cast<int>(DataLayout::xy))
      layout = static_cast<int>(DataLayout::grc);
    put(std::fprintf(f, "DATATYPE:%s\n", DATA_LAYOUT_NAMES[layout]));
  }
  for (const FloatingTitle& t : doc.floating_titles) {
    // The reader skips the blanks that open a floating title's text, so one of blanks
    // only would not read; it shows nothing and is left out.
    if (is_blank_line(t.text)) continue;
    put(std::fprintf(f, "TITLEF:%s,%s,%d,%s\n", saved_number(t.x).c_str(),
                     saved_number(t.y).c_str(), t.rotation, t.text.c_str()));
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

int write_chart_description(const ChartDocument& doc, const char* file_name) {
  const int error = write_file_safely(
      file_name, [&doc, file_name](FILE* f) { return write_fields(doc, f, file_name); });
  errno = error;
  return error == 0 ? 1 : 0;
}
