// End-to-end: charts whose data come from CSV and TSV files (DATAFILE: lines and data
// files charted directly), compared with the same data written as data lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_support.h"

namespace {

// Runs zembra in `dir` with `args` and returns the run.
RunResult run_there(const std::string& dir, const std::vector<std::string>& args) {
  RunOptions options;
  options.cwd = dir;
  return run_zembra(args, options);
}

// The picture a batch run of the chart file `chart` (data lines written inline) makes.
std::string inline_picture(const std::string& chart) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/inline.txt", chart);
  RunResult r = run_there(dir, {"inline.txt", "out.msp"});
  EXPECT_EQ(r.status, 0) << chart << r.output << r.errors;
  return file_exists(dir + "/out.msp") ? read_file(dir + "/out.msp") : "";
}

// Pictures compared as a whole (a failure does not print their bytes).
::testing::AssertionResult same_picture(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the pictures differ (" << a.size() << " and " << b.size() << " bytes)";
}

const std::string REGIONS_INLINE =
    "TITLEG:Region\nTITLEG:North\nTITLEG:South\n10,12:Q1\n11,OMIT:Q2\n9.5,:Q3\n";

// 90 characters, 180 bytes of UTF-8.
std::string long_title() {
  std::string title;
  for (int i = 0; i < 90; ++i) title += (i % 10 == 9) ? "\xC3\xA9" : "\xC3\xBC";
  return title;
}
const std::string LONG_TITLE = long_title();

TEST(DataFile, EachDialectDrawsWhatTheSameDataWrittenInlineDraws) {
  struct Case {
    std::string name, data, inline_chart;
  } cases[] = {
      {"d.csv", "Region,North,South\nQ1,10,12\nQ2,11,OMIT\nQ3,9.5,\n", REGIONS_INLINE},
      {"d.tsv", "Region\tNorth\tSouth\nQ1\t10\t12\nQ2\t11\tOMIT\nQ3\t9.5\t\n", REGIONS_INLINE},
      {"D.TAB", "Region\tNorth\tSouth\nQ1\t10\t12\nQ2\t11\tomit\nQ3\t9.5\t\n", REGIONS_INLINE},
      {"d.csv", "Region;North;South\nQ1;10;12\nQ2;11;OMIT\nQ3;9.5;\n", REGIONS_INLINE},
      // A byte-order mark, CRLF line ends, spaces around cells and a blank line.
      {"d.csv", "\xEF\xBB\xBFRegion, North ,South\r\nQ1, 10 ,12\r\n\r\nQ2,11,OMIT\r\nQ3,9.5,\r\n",
       REGIONS_INLINE},
      // Quoted separators, doubled quotes, a quoted line end, a last line without one.
      {"d.csv",
       "Region,\"North, upper\",\"South "
       "\"\"S\"\"\"\n\"Q,1\",\"10\",12\n\"Q\n2\",11,\"\"\nQ3,1e1,-2.5E-1",
       "TITLEG:Region\nTITLEG:North, upper\nTITLEG:South \"S\"\n10,12:Q,1\n11,:Q 2\n"
       "1e1,-2.5E-1:Q3\n"},
      // No header and no title column: untitled columns as wide as the first row.
      {"d.csv", "1,2\n3,4\n5\n", "TITLEG:\nTITLEG:\nTITLEG:\n1,2\n3,4\n5\n"},
      // A header over data columns only.
      {"d.csv", "North,South\n1,2\n3,4\n", "TITLEG:\nTITLEG:North\nTITLEG:South\n1,2\n3,4\n"},
      // Row titles without a header.
      {"d.csv", "Q1,1,2\nQ2,3,4\n", "TITLEG:\nTITLEG:\nTITLEG:\n1,2:Q1\n3,4:Q2\n"},
      // Empty cells and a short row.
      {"d.csv", "R,A,B,C\nx,1,,3\ny,,2,\nz,4\n",
       "TITLEG:R\nTITLEG:A\nTITLEG:B\nTITLEG:C\n1,,3:x\n,2,:y\n4:z\n"},
      // Titles longer than 80 characters of two bytes each: cut after 80 characters, as
      // a chart file's titles are, never inside one.
      {"d.csv", "R," + LONG_TITLE + "\n" + LONG_TITLE + ",1\n",
       "TITLEG:R\nTITLEG:" + LONG_TITLE + "\n1:" + LONG_TITLE + "\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/" + c.name, c.data);
    write_file(dir + "/chart.txt", "DATAFILE:" + c.name + "\n");
    RunResult r = run_there(dir, {"chart.txt", "out.msp"});
    ASSERT_EQ(r.status, 0) << c.data << r.output << r.errors;
    EXPECT_EQ(r.errors, "") << c.data;
    EXPECT_TRUE(same_picture(read_file(dir + "/out.msp"), inline_picture(c.inline_chart)))
        << c.data;
  }
}

TEST(DataFile, RowsStandWhereTheLineStandsAndTheChartsTitlesWin) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/d.csv", "Region,North,South\nQ2,11,OMIT\nQ3,9.5,\n");
  write_file(dir + "/chart.txt",
             "PARMS:L\nDATATYPE:GRC\nTITLE:Sales\nTITLEG:Mine\nTITLEG:P\nTITLEG:Q\n10,12:Q1\n"
             "DATAFILE:d.csv\n1,2:Q4\nYSCALE:ON\n");
  RunResult r = run_there(dir, {"chart.txt", "out.msp"});
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  EXPECT_TRUE(same_picture(
      read_file(dir + "/out.msp"),
      inline_picture("PARMS:L\nDATATYPE:GRC\nTITLE:Sales\nTITLEG:Mine\nTITLEG:P\nTITLEG:Q\n"
                     "10,12:Q1\n11,OMIT:Q2\n9.5,:Q3\n1,2:Q4\nYSCALE:ON\n")));

  // Only the first TITLEG given: the header still names the columns.
  write_file(dir + "/chart.txt", "TITLEG:Mine\nDATAFILE:d.csv\n");
  r = run_there(dir, {"chart.txt", "out.msp"});
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  EXPECT_TRUE(same_picture(
      read_file(dir + "/out.msp"),
      inline_picture("TITLEG:Mine\nTITLEG:North\nTITLEG:South\n11,OMIT:Q2\n9.5,:Q3\n")));
}

TEST(DataFile, ABadCellWarnsNamingFileLineAndColumnAndIsLeftEmpty) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/d.csv", "Region,North,South\nQ1,10,12\nQ2,11,n/a\nQ3,5-3,\n");
  write_file(dir + "/chart.txt", "DATAFILE:d.csv\n");
  RunResult r = run_there(dir, {"chart.txt", "out.msp"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.errors,
            "d.csv:3:3: \"n/a\" is not a number; the cell is left empty\n"
            "d.csv:4:2: \"5-3\" is not a number; the cell is left empty\n");
  EXPECT_TRUE(same_picture(
      read_file(dir + "/out.msp"),
      inline_picture("TITLEG:Region\nTITLEG:North\nTITLEG:South\n10,12:Q1\n11,:Q2\n,:Q3\n")));

  // Ten are shown, then a count of the rest; -q shows none.
  std::string data = "R,A\n";
  for (int i = 0; i < 13; ++i) data += "r,x" + std::to_string(i) + "\n";
  write_file(dir + "/d.csv", data);
  r = run_there(dir, {"chart.txt", "out.msp"});
  EXPECT_EQ(r.status, 0);
  std::string expected;
  for (int i = 0; i < 10; ++i) {
    expected += "d.csv:" + std::to_string(i + 2) + ":2: \"x" + std::to_string(i) +
                "\" is not a number; the cell is left empty\n";
  }
  EXPECT_EQ(r.errors, expected + "d.csv: 3 more warnings\n");
  r = run_there(dir, {"-q", "chart.txt", "out.msp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "");
}

TEST(DataFile, ErrorsNameTheDataFileAndItsLine) {
  struct Case {
    std::string chart, data, output;
  } cases[] = {
      {"DATAFILE:d.csv\n", "R,A,B\nx,1,2\ny,1,2,3\n",
       "Too many values in a row\nat line 3 of d.csv\n"},
      // Columns the chart gave: the header is skipped, and a row wider than they are
      // is refused.
      {"TITLEG:R\nTITLEG:A\nDATAFILE:d.csv\n", "R,A\nx,1,2\n",
       "Too many values in a row\nat line 2 of d.csv\n"},
      {"DATAFILE:d.csv\n", "R,A\nx," + std::string(1000, '1') + "\n",
       "Data line too long\nat line 2 of d.csv\n"},
      // A quote left open swallows the rest of the file into one row.
      {"DATAFILE:d.csv\n", "R,A\nx,\"1\n" + std::string(600, '2') + "\n" + std::string(600, '3'),
       "Data line too long\nat line 2 of d.csv\n"},
      {"TITLE:t\nDATAFILE:nope.csv\n", "",
       "Could not open file nope.csv\nat line 2 of chart.txt\n"},
      {"DATAFILE:  \n", "", "DATAFILE without a file name\nat line 1 of chart.txt\n"},
      {"DATAFILE:d.csv\nTITLEG:late\n", "R,A\nx,1\n",
       "TITLEG in the wrong place!\nat line 2 of chart.txt\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = make_temp_dir();
    if (!c.data.empty()) write_file(dir + "/d.csv", c.data);
    write_file(dir + "/chart.txt", c.chart);
    RunResult r = run_there(dir, {"chart.txt", "out.msp"});
    EXPECT_EQ(r.status, 1) << c.chart;
    EXPECT_EQ(r.output, "Fatal error in ZEMBRA\n\n" + c.output) << c.chart;
    EXPECT_FALSE(file_exists(dir + "/out.msp"));
  }
}

TEST(DataFile, NamesAreRelativeToTheChartFilesFolder) {
  const std::string dir = make_temp_dir();
  const std::string charts = dir + "/charts", data = dir + "/data";
  std::filesystem::create_directories(charts);
  std::filesystem::create_directories(data);
  write_file(data + "/d.csv", "Region,North,South\nQ1,10,12\nQ2,11,OMIT\nQ3,9.5,\n");
  write_file(charts + "/relative.txt", "DATAFILE:../data/d.csv\n");
  write_file(charts + "/absolute.txt", "DATAFILE:" + data + "/d.csv\n");
  const std::string expected = inline_picture(REGIONS_INLINE);
  for (const char* chart : {"charts/relative.txt", "charts/absolute.txt"}) {
    RunResult r = run_there(dir, {chart, "out.msp"});
    ASSERT_EQ(r.status, 0) << chart << r.output;
    EXPECT_TRUE(same_picture(read_file(dir + "/out.msp"), expected)) << chart;
  }
}

// Script lines that save the description under the name offered, then close the menu.
const std::string SAVE_AS_OFFERED = "F2\n\n\n";

TEST(DataFile, SavingKeepsTheLineAsReadAndCopiesNoData) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/d.csv", "Region,North,South\nQ1,10,12\nQ2,11,OMIT\nQ3,9.5,\n");
  write_file(dir + "/chart.txt", "TITLE:Sales\nDATAFILE: d.csv \nYSCALE:ON\n");
  write_file(dir + "/keys.txt", "F2\nsaved.txt\n\n");
  RunResult r = run_there(dir, {"chart.txt", "keys.txt"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string saved = read_file(dir + "/saved.txt");
  EXPECT_EQ(saved.substr(0, saved.find("MINX")), "PARMS:V\nTITLE:Sales\nDATAFILE: d.csv \n");
  // Read back, it draws the same chart.
  run_there(dir, {"chart.txt", "first.msp"});
  run_there(dir, {"saved.txt", "again.msp"});
  EXPECT_TRUE(same_picture(read_file(dir + "/first.msp"), read_file(dir + "/again.msp")));

  // Titles changed in the menus are saved as TITLEG lines, which then win over the
  // header; the rows still stay in the data file.
  write_file(dir + "/keys.txt", "T65\nN\nS\n\n\nF2\nsaved.txt\n\n");
  r = run_there(dir, {"chart.txt", "keys.txt"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string edited = read_file(dir + "/saved.txt");
  EXPECT_EQ(edited.substr(0, edited.find("MINX")),
            "PARMS:V\nTITLE:Sales\nTITLEG:Region\nTITLEG:N\nTITLEG:S\nDATAFILE: d.csv \n");
  r = run_there(dir, {"saved.txt", "again.msp"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(
      same_picture(read_file(dir + "/again.msp"),
                   inline_picture("TITLE:Sales\nTITLEG:Region\nTITLEG:N\nTITLEG:S\n10,12:Q1\n"
                                  "11,OMIT:Q2\n9.5,:Q3\nYSCALE:ON\n")));
}

TEST(DataFile, ADataFileChartedDirectlyDrawsAndSavesAsAChartNamingIt) {
  const std::string dir = make_temp_dir();
  std::filesystem::create_directories(dir + "/sub");
  const std::string data = "Region,North,South\nQ1,10,12\nQ2,11,OMIT\nQ3,9.5,\n";
  write_file(dir + "/sub/d.csv", data);
  write_file(dir + "/sub/E.TSV", "Region\tNorth\tSouth\nQ1\t10\t12\nQ2\t11\tOMIT\nQ3\t9.5\t\n");
  const std::string expected = inline_picture(REGIONS_INLINE);
  for (const char* name : {"sub/d.csv", "sub/E.TSV"}) {
    RunResult r = run_there(dir, {name, "out.msp"});
    ASSERT_EQ(r.status, 0) << name << r.output << r.errors;
    EXPECT_TRUE(same_picture(read_file(dir + "/out.msp"), expected)) << name;
  }

  // Interactive: the save offers a chart file beside the data, which names it.
  write_file(dir + "/keys.txt", SAVE_AS_OFFERED);
  RunResult r = run_there(dir, {"sub/d.csv", "keys.txt"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read_file(dir + "/sub/d.csv"), data);
  ASSERT_TRUE(file_exists(dir + "/sub/d.txt"));
  const std::string saved = read_file(dir + "/sub/d.txt");
  EXPECT_EQ(saved.substr(0, saved.find("MINX")), "PARMS:V\nDATAFILE:d.csv\n");
  r = run_there(dir, {"sub/d.txt", "again.msp"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(same_picture(read_file(dir + "/again.msp"), expected));

  // Saved elsewhere, the chart names the data file by its full path.
  write_file(dir + "/keys.txt", "F2\nelsewhere.txt\n\n");
  r = run_there(dir, {"sub/d.csv", "keys.txt"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string elsewhere = read_file(dir + "/elsewhere.txt");
  EXPECT_NE(elsewhere.find("DATAFILE:/"), std::string::npos) << elsewhere;
  r = run_there(dir, {"elsewhere.txt", "again.msp"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(same_picture(read_file(dir + "/again.msp"), expected));

  // A data file that is not there ends the run as a chart file would.
  r = run_there(dir, {"nope.csv", "out.msp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, fatal_text("Could not open file nope.csv"));
}

}  // namespace
