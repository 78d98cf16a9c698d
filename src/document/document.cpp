#include "document/document.h"

const char CHART_TYPE_LETTERS[4] = "VSL";
const char* const DATA_LAYOUT_NAMES[6] = {"GRC", "GCR", "GR", "GC", "XY", ""};

const std::string* title_text(const ChartDocument& doc, const TitleRef& ref) {
  const std::vector<TitleSlot>* slots = nullptr;
  switch (ref.kind) {
    case TitleRef::Kind::absent:
      return nullptr;
    case TitleRef::Kind::titlec:
      return &doc.TITLEC;
    case TitleRef::Kind::titlev:
      return &doc.TITLEV;
    case TitleRef::Kind::first_titleg:
      return &doc.first_titleg;
    case TitleRef::Kind::row:
      slots = &doc.row_titles;
      break;
    case TitleRef::Kind::column:
      slots = &doc.column_titles;
      break;
  }
  if (ref.index < 0 || static_cast<size_t>(ref.index) >= slots->size()) return nullptr;
  const TitleSlot& slot = (*slots)[ref.index];
  return slot ? &*slot : nullptr;
}
