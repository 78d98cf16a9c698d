#include "document/document.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Document, DefaultsMatchTheFreshState) {
  ChartDocument doc;
  EXPECT_EQ(doc.chart_type, ChartType::bar);
  EXPECT_EQ(doc.data_layout, DataLayout::grc);
  EXPECT_EQ(doc.KEYPOS, 2);
  EXPECT_EQ(doc.SHADE, 0);
  int on[] = {doc.XAXIS,     doc.YAXIS,      doc.XTICKS, doc.YTICKS,  doc.KEY,
              doc.MAINTITLE, doc.MAINXTITLE, doc.YTITLE, doc.XTITLES, doc.FLOATTITLES};
  for (int v : on) EXPECT_EQ(v, 1);
  int off[] = {doc.XSCALE, doc.YSCALE, doc.MEAN, doc.XONY, doc.YONX, doc.THREED};
  for (int v : off) EXPECT_EQ(v, 0);
  EXPECT_EQ(doc.input_file_name, "GRAPH.ME");
  EXPECT_EQ(MISSING_VALUE, 1.0e10f);
  EXPECT_EQ(static_cast<double>(MISSING_VALUE), 1.0e10);
  EXPECT_EQ(static_cast<double>(OMIT_VALUE), 2.0e10);
}

TEST(Document, TitleRefsResolveToSlotsOrNothing) {
  ChartDocument doc;
  doc.TITLEC = "Quarter";
  doc.column_titles = {std::string("North"), std::nullopt};
  EXPECT_EQ(*title_text(doc, {TitleRef::Kind::titlec, 0}), "Quarter");
  EXPECT_EQ(*title_text(doc, {TitleRef::Kind::column, 0}), "North");
  EXPECT_EQ(title_text(doc, {TitleRef::Kind::column, 1}), nullptr);
  EXPECT_EQ(title_text(doc, {TitleRef::Kind::column, 7}), nullptr);
  EXPECT_EQ(title_text(doc, {TitleRef::Kind::absent, 0}), nullptr);
}

// The table grows row by row in one block; a copy (what the series keep) shares the
// block and keeps its cells while the table it came from changes or goes.
TEST(Document, TableCopiesKeepTheirCellsWhileTheTableChanges) {
  ChartDocument doc;
  doc.column_count = 3;
  std::vector<float> row(3);
  for (int r = 0; r < 5000; ++r) {
    for (int c = 0; c < 3; ++c) row[static_cast<size_t>(c)] = static_cast<float>(r * 3 + c);
    append_row(doc, row.data());
    ++doc.row_count;
  }
  ASSERT_EQ(doc.cells.size(), 15000u);
  EXPECT_EQ(table_row(doc, 4999)[2], 14999.0f);

  const CellBlock kept = doc.cells;
  EXPECT_EQ(kept.data(), doc.cells.data());  // shared, not copied
  doc.cells.writable_data()[0] = -1;
  doc.cells.append_filled(MISSING_VALUE, 3);
  EXPECT_NE(kept.data(), doc.cells.data());
  EXPECT_EQ(kept[0], 0.0f);
  EXPECT_EQ(kept.size(), 15000u);
  EXPECT_EQ(doc.cells[0], -1.0f);
  EXPECT_EQ(doc.cells[15002], MISSING_VALUE);
  doc.cells.clear();
  EXPECT_TRUE(doc.cells.empty());
  EXPECT_EQ(kept[14999], 14999.0f);

  // The rows held never pass what is stored; rows of no cells take no room.
  doc.cells = kept;
  doc.row_count = 6000;
  EXPECT_EQ(stored_rows(doc), 5000);
  doc.column_count = 0;
  EXPECT_EQ(stored_rows(doc), 6000);
}
