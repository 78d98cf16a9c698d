#include "document/document.h"

#include <gtest/gtest.h>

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
