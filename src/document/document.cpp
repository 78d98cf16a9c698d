/*
 * Implements the document's lookups and its cell block. A title reference resolves to one of the
 * document's fixed strings or to a row or column slot, checked against its vector's size. The cell
 * block grows with realloc while only one copy holds its storage, and copies its cells into a
 * fresh block before writing while others share it. stored_rows limits the row count to the rows
 * whose cells are stored.
 */
#include "document/document.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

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
  // An index outside the vector, or a slot without text, gives nullptr rather than an empty
  // string.
  if (ref.index < 0 || static_cast<size_t>(ref.index) >= slots->size()) return nullptr;
  const TitleSlot& slot = (*slots)[ref.index];
  return slot ? &*slot : nullptr;
}

CellBlock::CellBlock(std::initializer_list<float> cells) {
  append(cells.begin(), cells.size());
}

CellBlock::Storage::~Storage() {
  std::free(cells);
}

void CellBlock::reserve_for(size_t count) {
  const size_t most = static_cast<size_t>(-1) / sizeof(float);
  if (count > most - size_) throw std::bad_alloc();
  const size_t needed = size_ + count;
  // Storage counts as this copy's own only when no other copy shares it; a shared block must not
  // be reallocated in place.
  const bool own = storage_ && storage_.use_count() == 1;
  if (own && needed <= storage_->capacity) return;
  // Doubling keeps the cost of growing linear; the room not yet used is never
  // touched, so it costs address space only.
  const size_t held = storage_ ? storage_->capacity : 0;
  // Example: held 1024, needed 1030 gives grown 2048 and capacity 2048; with no storage yet, held
  // 0 gives 1024. A shared block gets exactly `needed`.
  const size_t grown = held > most / 2 ? most : std::max<size_t>(held * 2, 1024);
  const size_t capacity = std::max(needed, own ? grown : needed);
  if (own) {
    void* moved = std::realloc(storage_->cells, capacity * sizeof(float));
    if (moved == nullptr) throw std::bad_alloc();
    storage_->cells = static_cast<float*>(moved);
    storage_->capacity = capacity;
    return;
  }
  // Shared with a copy (or none yet): a block of its own, with this copy's cells.
  auto fresh = std::make_shared<Storage>();
  fresh->cells = static_cast<float*>(std::malloc(capacity * sizeof(float)));
  if (fresh->cells == nullptr) throw std::bad_alloc();
  fresh->capacity = capacity;
  if (size_ > 0) std::memcpy(fresh->cells, storage_->cells, size_ * sizeof(float));
  storage_ = std::move(fresh);
}

float* CellBlock::writable_data() {
  if (size_ == 0) return nullptr;
  // With `count` 0 and shared storage, this copies the cells into a block of this copy's own, so
  // writes do not reach other copies.
  if (storage_.use_count() > 1) reserve_for(0);
  return storage_->cells;
}

void CellBlock::append(const float* cells, size_t count) {
  if (count == 0) return;
  reserve_for(count);
  std::memcpy(storage_->cells + size_, cells, count * sizeof(float));
  size_ += count;
}

void CellBlock::append_filled(float value, size_t count) {
  if (count == 0) return;
  reserve_for(count);
  std::fill_n(storage_->cells + size_, count, value);
  size_ += count;
}

void CellBlock::clear() {
  storage_.reset();
  size_ = 0;
}

bool CellBlock::operator==(const CellBlock& other) const {
  return std::equal(begin(), end(), other.begin(), other.end());
}

int stored_rows(const ChartDocument& doc) {
  if (doc.row_count <= 0) return 0;
  if (doc.column_count <= 0) return doc.row_count;  // rows of no cells take no room
  // Example: row_count 5, column_count 3 and 12 cells stored gives 4 rows.
  const size_t stored = doc.cells.size() / static_cast<size_t>(doc.column_count);
  return static_cast<int>(std::min(static_cast<size_t>(doc.row_count), stored));
}
