#include "document/writer.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "document/document.h"
#include "document/reader.h"
#include "document/table_testing.h"
#include "platform/safe_file.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    closedir(d);
  }
  return names;
}

class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zembra-writer-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    set_save_fault_for_testing(SaveFault::none);
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  // Reads the file at `path` into `doc`.
  void read_back(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    doc = read_chart_description(in, path.c_str(), ranges);
    std::fclose(in);
  }

  std::string dir;
  RememberedRanges ranges{};
  ChartDocument doc;
};

// A chart with something in every field the writer saves.
void fill_document(ChartDocument& doc) {
  doc.chart_type = ChartType::line;
  doc.data_layout = DataLayout::xy;
  doc.xy_pairs = {{0, 2, -1.0f}, {1, 0, 3.0f}};
  doc.first_title = "Sales %s %d";
  doc.second_title = "  by region";
  doc.TITLEC = "Quarter";
  doc.TITLEV = "Units";
  doc.first_titleg = "";
  doc.column_titles = {std::string("North"), std::nullopt, std::string("East:West")};
  doc.column_count = 3;
  set_table_rows(doc, {{1.5f, MISSING_VALUE, OMIT_VALUE}, {-2, 0.0000004f, 1e6f}});
  doc.row_titles = {std::string("Q1: early"), std::nullopt};
  doc.floating_titles = {{10, 20.5f, 90, "note %n"}};
  doc.MINX = -1;
  doc.MAXX = 2;
  doc.XINC = 0.25f;
  doc.MINY = 0;
  doc.MAXY = 100;
  doc.YINC = 10;
  doc.XAXIS = 0;
  doc.YSCALE = 1;
  doc.MEAN = 1;
  doc.YONX = 1;
  doc.KEY = 0;
  doc.KEYPOS = 4;
  doc.SHADE = 7;
  doc.MAINXTITLE = 0;
  doc.FLOATTITLES = 0;
  doc.THREED = 1;
}

TEST_F(Writer, WritesEveryFieldInOrder) {
  fill_document(doc);
  std::string path = dir + "/chart.txt";
  ASSERT_EQ(write_chart_description(doc, path.c_str()), 1);
  EXPECT_EQ(slurp(path),
            "PARMS:L\n"
            "TITLE:Sales %s %d\n"
            "TITLE:  by region\n"
            "TITLEC:Quarter\n"
            "TITLEV:Units\n"
            "TITLEG:\n"
            "TITLEG:North\n"
            "TITLEG:\n"
            "TITLEG:East:West\n"
            "1.500000,,OMIT:Q1: early\n"
            "-2.000000,4e-07,1000000.000000\n"
            "MINX:-1.000000\nMAXX:2.000000\nXINC:0.250000\n"
            "MINY:0.000000\nMAXY:100.000000\nYINC:10.000000\n"
            "DATATYPE:XY1,3,-1.000000\n"
            "DATATYPE:XY2,1,3.000000\n"
            "TITLEF:10.000000,20.500000,90,note %n\n"
            "XAXIS:OFF\nYAXIS:ON\nXTICKS:ON\nYTICKS:ON\nXSCALE:OFF\nYSCALE:ON\n"
            "MEAN:ON\nXONY:OFF\nYONX:ON\n"
            "KEY:OFF\nKEYPOS:4\nSHADE:7\n"
            "MAINTITLE:ON\nMAINXTITLE:OFF\nXTITLES:ON\nYTITLE:ON\nFLOATTITLES:OFF\n"
            "THREED:ON\n");
}

TEST_F(Writer, DefaultsAndTableLayouts) {
  doc.data_layout = DataLayout::gc;
  std::string path = dir + "/chart.txt";
  ASSERT_EQ(write_chart_description(doc, path.c_str()), 1);
  EXPECT_EQ(slurp(path),
            "PARMS:V\nTITLEG:\n"
            "MINX:0.000000\nMAXX:0.000000\n"
            "MINY:0.000000\nMAXY:0.000000\n"
            "DATATYPE:GC\n"
            "XAXIS:ON\nYAXIS:ON\nXTICKS:ON\nYTICKS:ON\nXSCALE:OFF\nYSCALE:OFF\n"
            "MEAN:OFF\nXONY:OFF\nYONX:OFF\nKEY:ON\nKEYPOS:2\nSHADE:0\n"
            "MAINTITLE:ON\nMAINXTITLE:ON\nXTITLES:ON\nYTITLE:ON\nFLOATTITLES:ON\nTHREED:OFF\n");
  // An XY layout without pairs writes no DATATYPE line at all.
  doc.data_layout = DataLayout::xy;
  ASSERT_EQ(write_chart_description(doc, path.c_str()), 1);
  EXPECT_EQ(slurp(path).find("DATATYPE"), std::string::npos);
}

TEST_F(Writer, ReadingBackGivesTheSameChart) {
  fill_document(doc);
  ChartDocument before = doc;
  std::string path = dir + "/chart.txt";
  ASSERT_EQ(write_chart_description(doc, path.c_str()), 1);
  read_back(path);

  EXPECT_EQ(doc.chart_type, before.chart_type);
  EXPECT_EQ(doc.data_layout, before.data_layout);
  ASSERT_EQ(doc.xy_pairs.size(), before.xy_pairs.size());
  for (size_t i = 0; i < doc.xy_pairs.size(); ++i) {
    EXPECT_EQ(doc.xy_pairs[i].x_column, before.xy_pairs[i].x_column);
    EXPECT_EQ(doc.xy_pairs[i].y_column, before.xy_pairs[i].y_column);
    EXPECT_EQ(doc.xy_pairs[i].z_value, before.xy_pairs[i].z_value);
  }
  for (auto field : DOCUMENT_SWITCHES) EXPECT_EQ(doc.*field, before.*field);
  EXPECT_EQ(doc.first_title, before.first_title);
  EXPECT_EQ(doc.second_title, before.second_title);
  EXPECT_EQ(doc.TITLEC, before.TITLEC);
  EXPECT_EQ(doc.TITLEV, before.TITLEV);
  EXPECT_EQ(doc.first_titleg, before.first_titleg);
  // An absent column title comes back as an empty text.
  EXPECT_EQ(doc.column_titles, (std::vector<TitleSlot>{"North", "", "East:West"}));
  EXPECT_EQ(doc.row_titles, before.row_titles);
  // Markers and values survive exactly.
  EXPECT_EQ(doc.cells, before.cells);
  ASSERT_EQ(doc.floating_titles.size(), 1u);
  EXPECT_EQ(doc.floating_titles[0].text, "note %n");
  EXPECT_EQ(doc.floating_titles[0].rotation, 90);
  // The ranges come back as given values.
  EXPECT_EQ(ranges.MINX, -1.0f);
  EXPECT_EQ(ranges.XINC, 0.25f);
  EXPECT_EQ(ranges.MAXY, 100.0f);
}

// Pairs entered in the data layout menu and then left for another layout are kept:
// written before the layout's line, which wins on reading.
TEST_F(Writer, XYPairsSurviveUnderAnotherLayout) {
  doc.data_layout = DataLayout::gc;
  doc.xy_pairs = {{0, 2, -1.0f}};
  std::string path = dir + "/chart.txt";
  ASSERT_EQ(write_chart_description(doc, path.c_str()), 1);
  EXPECT_NE(slurp(path).find("DATATYPE:XY1,3,-1.000000\nDATATYPE:GC\n"), std::string::npos);
  read_back(path);
  EXPECT_EQ(doc.data_layout, DataLayout::gc);
  ASSERT_EQ(doc.xy_pairs.size(), 1u);
  EXPECT_EQ(doc.xy_pairs[0].y_column, 2);
}

// A value is written with "%f" when that reads back as the same float, else with
// the shortest text that does.
TEST_F(Writer, ValuesAreWrittenSoTheyReadBackTheSame) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {1.5f, "1.500000"},    {-2.0f, "-2.000000"},
      {0.1f, "0.100000"},    {1e-9f, "1e-09"},
      {0.0000004f, "4e-07"}, {1.2345678f, "1.2345678"},
      {-0.0f, "-0.000000"},  {3e38f, "300000000549775575777803994281145270272.000000"},
      {1e-45f, "1e-45"},     {INFINITY, "inf"},
      {-INFINITY, "-inf"},
  };
  doc.TITLEC = "c";
  doc.column_count = 1;
  doc.column_titles = {std::string("a")};
  for (const Case& c : cases) append_row(doc, &c.value);
  doc.row_count = static_cast<int>(std::size(cases));
  doc.MINX = 1e-9f;
  doc.floating_titles = {{0.1f, 2e-8f, 0, "t"}};
  std::string path = dir + "/chart.txt";
  ASSERT_EQ(write_chart_description(doc, path.c_str()), 1);
  std::string text = slurp(path);
  std::string rows;
  for (const Case& c : cases) rows += std::string(c.text) + "\n";
  EXPECT_NE(text.find("TITLEG:a\n" + rows + "MINX:1e-09\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TITLEF:0.100000,2e-08,0,t\n"), std::string::npos) << text;
  read_back(path);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(doc.cells[i], cases[i].value) << cases[i].text;
    EXPECT_EQ(std::signbit(doc.cells[i]), std::signbit(cases[i].value)) << cases[i].text;
  }
  EXPECT_EQ(ranges.MINX, 1e-9f);
  EXPECT_EQ(doc.floating_titles[0].y, 2e-8f);
}

// A chart read with PARSE is saved with the PARSE line before the rows it applies to
// and those rows as typed, so the formulas survive; rows before it are values.
TEST_F(Writer, FormulasAreSavedAsTyped) {
  std::string in = dir + "/in.txt", out = dir + "/out.txt";
  spit(in,
       "TITLEG:g\nTITLEG:a\nTITLEG:b\n5-3,1e-9:first\nPARSE\n2*3, LOG 100 :Q2\n"
       " pn 1.96,OMIT\n,:empty\n");
  read_back(in);
  ChartDocument first = doc;
  ASSERT_EQ(write_chart_description(doc, out.c_str()), 1);
  std::string text = slurp(out);
  EXPECT_NE(text.find("TITLEG:b\n2.000000,1e-09:first\nPARSE\n2*3, LOG 100 :Q2\n"
                      " pn 1.96,OMIT\n,:empty\nMINX:"),
            std::string::npos)
      << text;
  read_back(out);
  EXPECT_EQ(doc.cells, first.cells);
  EXPECT_EQ(doc.typed_rows, first.typed_rows);
  EXPECT_EQ(doc.row_titles, first.row_titles);

  // A PARSE line after the last row, or in a file without rows, is kept too.
  spit(in, "TITLEG:g\nTITLEG:a\n1\nPARSE\n");
  read_back(in);
  ASSERT_EQ(write_chart_description(doc, out.c_str()), 1);
  EXPECT_NE(slurp(out).find("\n1.000000\nPARSE\nMINX:"), std::string::npos) << slurp(out);
}

// With one column, a row with nothing in it and no row title would be a blank line,
// which reading skips: its empty cell is written as the marker value instead.
TEST_F(Writer, AnEmptyRowOfOneColumnIsNotLost) {
  std::string out = dir + "/out.txt";
  doc.column_count = 1;
  doc.column_titles = {std::string("a")};
  set_table_rows(doc, {{1}, {MISSING_VALUE}, {3}});
  ASSERT_EQ(write_chart_description(doc, out.c_str()), 1);
  EXPECT_NE(slurp(out).find("TITLEG:a\n1.000000\n1e10\n3.000000\n"), std::string::npos);
  read_back(out);
  EXPECT_EQ(table_rows_of(doc), (std::vector<std::vector<float>>{{1}, {MISSING_VALUE}, {3}}));
}

// Rows too long for one line with exact values: cells whose "%f" text is shorter are
// written with it, and when even that is too long, with fewer digits; the row reads.
TEST_F(Writer, ALineTooLongForExactValuesIsShortened) {
  struct Case {
    float value;
    const char* title;  // row title, or null
    const char* cell;   // how every cell is written
  } cases[] = {
      {1.0f / 3, nullptr, "0.333333"},         {1.0f / 3, "a row title of some length", "0.333333"},
      {-1.2345678e-30f, nullptr, "-0.000000"}, {-1.23456789e30f, nullptr, "-1.235e30"},
      {-1.23456789e30f, "t", "-1.23e30"},      {1.5f, nullptr, "1.500000"},  // fits as it is
  };
  std::string path = dir + "/chart.txt";
  for (const Case& c : cases) {
    doc = ChartDocument();
    doc.column_count = 100;
    doc.column_titles.assign(100, std::string("c"));
    set_table_rows(doc, {std::vector<float>(100, c.value)});
    if (c.title) doc.row_titles = {std::string(c.title)};
    ASSERT_EQ(write_chart_description(doc, path.c_str()), 1);
    std::string line = c.cell;
    for (int i = 1; i < 100; ++i) line += std::string(",") + c.cell;
    if (c.title) line += std::string(":") + c.title;
    EXPECT_NE(slurp(path).find("\n" + line + "\n"), std::string::npos) << c.cell;
    EXPECT_LE(line.size(), 999u) << c.cell;
    read_back(path);
    EXPECT_EQ(doc.row_count, 1) << c.cell;
  }
}

// What the reader cannot take back is not written: an increment that is no positive
// finite number (reading works one out from the range instead), a floating title
// of blanks (it shows nothing), and a PARSE row of blanks without a title (which
// would be a blank line, skipped on reading: it keeps its place with a colon).
TEST_F(Writer, WritesNothingTheReaderCannotTakeBack) {
  std::string in = dir + "/in.txt", out = dir + "/out.txt";
  std::string rows;
  for (int i = 0; i < 100; ++i) rows += std::to_string(i) + "\n";
  spit(in, "TITLEG:g\nTITLEG:a\nPARSE\n" + rows + " :late\n");
  read_back(in);
  ASSERT_EQ(doc.row_count, 101);
  doc.XINC = INFINITY;
  doc.YINC = 0;
  doc.floating_titles = {{0.5f, 0.3f, 0, "   "}, {0.1f, 0.2f, 90, "kept"}};
  ASSERT_EQ(write_chart_description(doc, out.c_str()), 1);
  const std::string text = slurp(out);
  EXPECT_NE(text.find("\n99\n :\nMINX:"), std::string::npos) << text;
  EXPECT_EQ(text.find("XINC:"), std::string::npos) << text;
  EXPECT_EQ(text.find("YINC:"), std::string::npos) << text;
  EXPECT_EQ(text.find("TITLEF:0.500000"), std::string::npos) << text;
  EXPECT_NE(text.find("TITLEF:0.100000,0.200000,90,kept\n"), std::string::npos) << text;
  read_back(out);
  EXPECT_EQ(doc.row_count, 101);
  EXPECT_EQ(ranges.XINC, MISSING_VALUE);
  EXPECT_EQ(ranges.YINC, MISSING_VALUE);
  EXPECT_EQ(doc.floating_titles.size(), 1u);
}

TEST_F(Writer, AFailedSaveLeavesTheEarlierFileUntouched) {
  std::string path = dir + "/chart.txt";
  const std::string earlier = "TITLEG:g\nTITLEG:a\n1\n";
  spit(path, earlier);
  read_back(path);  // the file being replaced is the one that was read
  doc.first_title = "changed";

  set_save_fault_for_testing(SaveFault::write);
  EXPECT_EQ(write_chart_description(doc, path.c_str()), 0);
  set_save_fault_for_testing(SaveFault::none);
  EXPECT_EQ(slurp(path), earlier);
  EXPECT_EQ(names_in(dir), std::set<std::string>{"chart.txt"});  // no temporary left behind

  // A target that cannot be replaced, and one whose directory does not exist.
  std::string blocked = dir + "/blocked";
  ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0);
  spit(blocked + "/inside", "x");
  EXPECT_EQ(write_chart_description(doc, blocked.c_str()), 0);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"chart.txt", "blocked"}));
  EXPECT_EQ(write_chart_description(doc, (dir + "/missing/chart.txt").c_str()), 0);

  // The save that works replaces the file and keeps its permissions.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  EXPECT_EQ(write_chart_description(doc, path.c_str()), 1);
  EXPECT_NE(slurp(path).find("TITLE:changed\n"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"chart.txt", "blocked"}));
}

}  // namespace
