#include "document/document.h"

const char CHART_TYPE_LETTERS[4] = "VSL";
const char* const DATA_LAYOUT_NAMES[6] = {"GRC", "GCR", "GR", "GC", "XY", ""};

const std::string* title_text(const ChartDocument& doc, const TitleRef& ref) {
  const std::vector<TitleSlot>* slots = nullptr;
  switch (ref.kind) {
    case TitleRef::ABSENT:
      return nullptr;
    case TitleRef::TITLEC:
      return &doc.TITLEC;
    case TitleRef::TITLEV:
      return &doc.TITLEV;
    case TitleRef::FIRST_TITLEG:
      return &doc.first_titleg;
    case TitleRef::ROW:
      slots = &doc.row_titles;
      break;
    case TitleRef::COLUMN:
      slots = &doc.column_titles;
      break;
  }
  if (ref.index < 0 || static_cast<size_t>(ref.index) >= slots->size()) return nullptr;
  const TitleSlot& slot = (*slots)[ref.index];
  return slot ? &*slot : nullptr;
}
