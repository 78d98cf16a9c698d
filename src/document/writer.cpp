#include "document/writer.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "document/document.h"
#include "platform/safe_file.h"

namespace {

const char* on_off(int value) {
  return value ? "ON" : "OFF";
}

// Writes the document's fields in the reader's format; false when any write failed.
bool write_fields(FILE* f) {
  bool ok = true;
  auto put = [&](int result) { ok = ok && result >= 0; };

  int type = doc.chart_type >= 0 && doc.chart_type < 3 ? doc.chart_type : CHART_BAR;
  put(std::fprintf(f, "PARMS:%c\n", CHART_TYPE_LETTERS[type]));
  for (const std::string* t : {&doc.first_title, &doc.second_title}) {
    if (!t->empty()) put(std::fprintf(f, "TITLE:%s\n", t->c_str()));
  }
  if (!doc.TITLEC.empty()) put(std::fprintf(f, "TITLEC:%s\n", doc.TITLEC.c_str()));
  if (!doc.TITLEV.empty()) put(std::fprintf(f, "TITLEV:%s\n", doc.TITLEV.c_str()));
  put(std::fprintf(f, "TITLEG:%s\n", doc.first_titleg.c_str()));
  for (int c = 0; c < doc.column_count; ++c) {
    const TitleSlot* slot =
        static_cast<size_t>(c) < doc.column_titles.size() ? &doc.column_titles[c] : nullptr;
    put(std::fprintf(f, "TITLEG:%s\n", slot && *slot ? (*slot)->c_str() : ""));
  }

  for (int r = 0; r < doc.row_count && static_cast<size_t>(r) < doc.data.size(); ++r) {
    const std::vector<float>& row = doc.data[r];
    for (int c = 0; c < doc.column_count; ++c) {
      if (c > 0) put(std::fputc(',', f));
      float v = static_cast<size_t>(c) < row.size() ? row[c] : MISSING_VALUE;
      if (v == MISSING_VALUE) continue;
      if (v == OMIT_VALUE) {
        put(std::fputs("OMIT", f));
      } else {
        put(std::fprintf(f, "%f", v));
      }
    }
    if (r < ROW_TITLE_LIMIT && static_cast<size_t>(r) < doc.row_titles.size() &&
        doc.row_titles[r]) {
      put(std::fprintf(f, ":%s", doc.row_titles[r]->c_str()));
    }
    put(std::fputc('\n', f));
  }

  put(std::fprintf(f, "MINX:%f\nMAXX:%f\nXINC:%f\n", doc.MINX, doc.MAXX, doc.XINC));
  put(std::fprintf(f, "MINY:%f\nMAXY:%f\nYINC:%f\n", doc.MINY, doc.MAXY, doc.YINC));
  if (doc.data_layout == LAYOUT_XY) {
    for (const XYPair& p : doc.xy_pairs) {
      put(std::fprintf(f, "DATATYPE:XY%lld,%lld,%f\n", p.x_column + 1LL, p.y_column + 1LL,
                       p.z_value));
    }
  } else {
    int layout = doc.data_layout >= 0 && doc.data_layout < LAYOUT_XY ? doc.data_layout : LAYOUT_GRC;
    put(std::fprintf(f, "DATATYPE:%s\n", DATA_LAYOUT_NAMES[layout]));
  }
  for (const FloatingTitle& t : doc.floating_titles) {
    put(std::fprintf(f, "TITLEF:%f,%f,%d,%s\n", t.x, t.y, t.rotation, t.text.c_str()));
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
  const int error = write_file_safely(file_name, write_fields);
  errno = error;
  return error == 0 ? 1 : 0;
}
