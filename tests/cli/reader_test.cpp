// End-to-end: chart description files that the program refuses, and how it says so.
#include <gtest/gtest.h>

#include <string>

#include "cli_support.h"

namespace {

// Runs a batch chart of `text` in a fresh directory.
RunResult run_chart(const std::string& text) {
  // A fresh directory for each call keeps one case's chart.txt and out.msp apart from every other
  // case's.
  std::string dir = make_temp_dir();
  write_file(dir + "/chart.txt", text);
  RunOptions options;
  options.cwd = dir;
  return run_zembra({"chart.txt", "out.msp"}, options);
}

std::string fatal(const std::string& message, int line) {
  return "Fatal error in ZEMBRA\n\n" + message + "\nat line " + std::to_string(line) +
         " of chart.txt\n";
}

TEST(ReaderErrors, EachMessageEndsTheRunWithStatusOneAndTheLine) {
  const std::string columns = "TITLEG:Region\nTITLEG:North\nTITLEG:South\n";
  struct Case {
    std::string text, message;
    int line;
  } cases[] = {
      {"TITLE:x\n" + std::string(1000, '1') + "\n", "Data line too long", 2},
      {"PARMS: S\n", "Unknown PARMS switch", 1},
      {"PARMS:s\n", "Unknown PARMS switch", 1},
      {columns + "1,2\nTITLE:late\n", "TITLE in the wrong place!", 5},
      {columns + "1,2\nTITLEV:late\n", "TITLEV in the wrong place!", 5},
      {columns + "1,2\nTITLEC:late\n", "TITLEC in the wrong place!", 5},
      {columns + "1,2\nTITLEG:late\n", "TITLEG in the wrong place!", 5},
      {"TITLE:a\nTITLE:b\nTITLE:c\n", "3 TITLEs", 3},
      {"TITLEV:a\nTITLEV:b\n", "2 TITLEVs", 2},
      {"TITLEC:a\nTITLEC:b\n", "2 TITLECs", 2},
      {"TITLEF:10,20,text\n", "Syntax error in TITLEF", 1},
      {columns + "1,2,\n", "Too many values in a row", 4},
      {"TITLEG:Region\n5\n", "Too many values in a row", 2},
      {columns + "1,3x4\n", "3x4  - Syntax error", 4},
      {columns + "PARSE\n1,3 4\n", "Problem with maths/parser: syntax error - 4", 5},
      {columns + "PARSE\n1,3 x\n", "Problem with maths/parser: syntax error - X", 5},
      {columns + "PARSE\n(3,1\n", "Problem with maths/parser: missing ) ", 5},
      {columns + "PARSE\n$5\n", "Problem with maths/parser: syntax error - $5", 5},
      {columns + "DATATYPE:XY1,3\n1,2\n", "XY pair 1,3 refers to a column that does not exist", 5},
  };
  // Both status 1 and the exact output are required, so a message with the wrong line number, or
  // any extra text, fails the case.
  for (const Case& c : cases) {
    RunResult r = run_chart(c.text);
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_EQ(r.output, fatal(c.message, c.line)) << c.text;
  }
}

TEST(ReaderErrors, AGoodChartIsDrawn) {
  std::string dir = make_temp_dir();
  // The chart has an OMIT cell and a YSCALE line after its data rows; only a status of 0 and the
  // presence of out.msp are checked, not the picture's contents.
  write_file(dir + "/chart.txt",
             "PARMS:V\nTITLE:Sales by region\nTITLEC:Quarter\nTITLEV:Units\nTITLEG:Region\n"
             "TITLEG:North\nTITLEG:South\n10,12:Q1\n11,OMIT:Q2\nYSCALE:ON\n");
  RunOptions options;
  options.cwd = dir;
  RunResult r = run_zembra({"chart.txt", "out.msp"}, options);
  EXPECT_EQ(r.status, 0) << r.output << r.errors;
  EXPECT_TRUE(file_exists(dir + "/out.msp"));
}

}  // namespace
