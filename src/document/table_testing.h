// Test support: the chart document's table given and read back as rows of cells.
#pragma once

#include <algorithm>
#include <vector>

#include "document/document.h"

// Makes `rows` the table of `doc` (column_count set first): each row padded with
// MISSING_VALUE, or cut, to column_count cells, as the reader stores it. Sets row_count.
inline void set_table_rows(ChartDocument& doc, const std::vector<std::vector<float>>& rows) {
  const size_t columns = doc.column_count > 0 ? static_cast<size_t>(doc.column_count) : 0;
  doc.cells.clear();
  for (const std::vector<float>& row : rows) {
    std::vector<float> cells(row.begin(),
                             row.begin() + static_cast<long>(std::min(row.size(), columns)));
    cells.resize(columns, MISSING_VALUE);
    doc.cells.append(cells.data(), cells.size());
  }
  doc.row_count = static_cast<int>(rows.size());
}

// The stored rows of the table of `doc`, column_count cells each.
inline std::vector<std::vector<float>> table_rows_of(const ChartDocument& doc) {
  std::vector<std::vector<float>> rows;
  const size_t columns = doc.column_count > 0 ? static_cast<size_t>(doc.column_count) : 0;
  for (int r = 0; r < stored_rows(doc); ++r) {
    const float* row = table_row(doc, r);
    rows.emplace_back(row, row + columns);
  }
  return rows;
}
