// Charts as text and in words: --describe's facts for small charts worked out by
// hand, the example charts' text pictures and descriptions against golden files,
// errors and statuses as batch runs have them, and no escape byte in what is printed.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_support.h"

namespace {

// Writes `chart` as chart.txt into a fresh temporary directory and runs the program there, so
// every argument list can name "chart.txt" relatively and no two runs share files.
RunResult run_on(const std::string& chart, std::vector<std::string> args) {
  RunOptions o;
  o.cwd = make_temp_dir();
  write_file(o.cwd + "/chart.txt", chart);
  return run_zembra(args, o);
}

// The run every hand-worked case goes through; its standard output is what the case table
// compares.
RunResult describe(const std::string& chart) {
  return run_on(chart, {"--describe", "chart.txt"});
}

// The example charts, by name without ".txt".
std::vector<std::string> example_names() {
  // readdir returns entries in no set order, so the names are sorted before returning to keep the
  // golden comparisons in a stable sequence; a directory that cannot be opened gives an empty
  // list, which the example test's size check then stops on.
  std::vector<std::string> names;
  const std::string dir = source_path("examples");
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // The length test keeps the compare position inside the name and skips a bare ".txt";
      // "sales.txt" (9 bytes) compares from position 5 and yields "sales".
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
        names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The lines of `text` that start with `prefix`, each whole.
std::string lines_starting(const std::string& text, const std::string& prefix) {
  // Walks `text` one line at a time and keeps whole matching lines; an empty prefix matches every
  // line and returns all of `text`, and a last line without a newline is still taken, ending at
  // text.size(). For "Title: a\nX: b\n" and prefix "X" the result is "X: b\n".
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // Moving past the newline keeps it in the copied line and starts the next search on the
    // following line.
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, prefix.size(), prefix) == 0) out += text.substr(at, end - at);
    at = end;
  }
  return out;
}

}  // namespace

// Counts, extremes and means of small charts, worked out by hand.
TEST(Describe, SmallChartsWorkedOutByHand) {
  // An empty prefix compares the whole output; an empty prefix with an empty expectation checks
  // only the exit status, and those charts' facts are checked after the loop. For the first case,
  // series A keeps 4 and 6 (OMIT is no value), so its mean is (4 + 6) / 2 = 5.
  struct Case {
    const char* what;
    std::string chart;
    std::string prefix;    // the lines compared
    std::string expected;  // exactly those lines
  } cases[] = {
      {"GRC: OMIT and an empty cell are no values",
       "PARMS:V\nTITLEG:Col\nTITLEG:a\nTITLEG:b\nTITLEG:c\nMEAN:ON\nYONX:ON\n4,OMIT,6:A\n1,,3:B\n",
       "Series",
       "Series 1 name: A\nSeries 1 number of values: 2\nSeries 1 minimum: 4\n"
       "Series 1 maximum: 6\nSeries 1 mean: 5\nSeries 1 mean line: y = 5\n"
       "Series 1 Y-on-X line: y = 1 x + 3\n"
       "Series 2 name: B\nSeries 2 number of values: 2\nSeries 2 minimum: 1\n"
       "Series 2 maximum: 3\nSeries 2 mean: 2\nSeries 2 mean line: y = 2\n"
       "Series 2 Y-on-X line: y = 1 x - 4\n"},
      {"GRC: the axes from 0 to the data, increments as scaling picks them",
       "PARMS:V\nTITLEG:G\nTITLEG:a\nTITLEG:b\nTITLEG:c\n4,OMIT,6:A\n1,,3:B\n", "", ""},
      {"XY: a row without y gives no point, one with x OMIT is no value",
       "PARMS:S\nDATATYPE:XY1,2,-1\nTITLEG:All\nTITLEG:Age\nTITLEG:Height\nMEAN:ON\nYONX:ON\n"
       "XONY:ON\n1,2\n3,\nOMIT,5\n4,6\n",
       "Series 1",
       "Series 1 name: Height against Age\nSeries 1 number of values: 2\n"
       "Series 1 minimum: 2\nSeries 1 maximum: 6\nSeries 1 mean: 4\nSeries 1 x minimum: 1\n"
       "Series 1 x maximum: 4\nSeries 1 x mean: 2.5\nSeries 1 mean line: y = 4\n"
       "Series 1 Y-on-X line: y = 1.33333 x + 0.666667\n"
       "Series 1 X-on-Y line: x = 0.75 y - 0.5\n"},
      {"XY: pairs sharing a column, omitted cells counting for the other coordinate",
       "PARMS:S\nDATATYPE:XY1,2\nDATATYPE:XY1,3,-2\nTITLEG:All\nTITLEG:x\nTITLEG:p\nTITLEG:q\n"
       "-2,OMIT,4\n1,5,-0.5\n3,-1,OMIT\nOMIT,2,6\n0.5,1000,1\n",
       "",
       "Chart type: scatter chart\n3-D: off\nX axis title: All\nX axis range: -2 to 3\n"
       "X axis increment: 1\nY axis range: -100 to 1000\nY axis increment: 100\n"
       "Number of series: 2\nSeries 1 name: p against x\nSeries 1 number of values: 3\n"
       "Series 1 minimum: -1\nSeries 1 maximum: 1000\nSeries 1 mean: 334.667\n"
       "Series 1 x minimum: 0.5\nSeries 1 x maximum: 3\nSeries 1 x mean: 1.5\n"
       "Series 2 name: q against x\nSeries 2 number of values: 3\nSeries 2 minimum: -0.5\n"
       "Series 2 maximum: 4\nSeries 2 mean: 1.5\nSeries 2 x minimum: -2\n"
       "Series 2 x maximum: 1\nSeries 2 x mean: -0.166667\n"},
      {"GC: all values at one x, so every line is the mean line",
       "PARMS:S\nDATATYPE:GC\nTITLEG:Col\nTITLEG:Five\nMEAN:ON\nYONX:ON\nXONY:ON\n5\n5\n5\n", "",
       "Chart type: scatter chart\n3-D: off\nX axis title: Col\nX axis range: 0 to 2\n"
       "X axis increment: 1\nY axis range: 0 to 5\nY axis increment: 1\nNumber of series: 1\n"
       "Series 1 name: Five\nSeries 1 number of values: 3\nSeries 1 minimum: 5\n"
       "Series 1 maximum: 5\nSeries 1 mean: 5\nSeries 1 mean line: y = 5\n"
       "Series 1 Y-on-X line: y = 5\nSeries 1 X-on-Y line: y = 5\n"},
      {"GR: negative values, a mean that does not end",
       "PARMS:L\nDATATYPE:GR\nTITLEG:G\nTITLEG:a\nTITLEG:b\nTITLEG:c\n-3.2,7.9,0.5:Row\n", "",
       "Chart type: line graph\n3-D: off\nX axis range: 0 to 2\nX axis increment: 1\n"
       "Y axis range: -4 to 8\nY axis increment: 1\nNumber of series: 1\n"
       "Series 1 name: Row\nSeries 1 number of values: 3\nSeries 1 minimum: -3.2\n"
       "Series 1 maximum: 7.9\nSeries 1 mean: 1.73333\n"},
      {"numbers keep the decimals of their axis' labels",
       "PARMS:V\nDATATYPE:GC\nTITLEG:G\nTITLEG:v\nMINY:0\nMAXY:0.3\nYINC:0.05\n0.1\n0.25\n",
       "Y axis", "Y axis range: 0.00 to 0.30\nY axis increment: 0.05\n"},
      {"the same values, their mean and its line with two decimals at least",
       "PARMS:V\nDATATYPE:GC\nTITLEG:G\nTITLEG:v\nMINY:0\nMAXY:0.3\nYINC:0.05\nMEAN:ON\n0.1\n0."
       "25\n",
       "Series 1 m",
       "Series 1 minimum: 0.10\nSeries 1 maximum: 0.25\nSeries 1 mean: 0.175\n"
       "Series 1 mean line: y = 0.175\n"},
      {"a series without values, a row without a title",
       "PARMS:V\nTITLEG:G\nTITLEG:a\nTITLEG:b\n,\n1,2\n", "Series",
       "Series 1 name: (no name)\nSeries 1 number of values: 0\n"
       "Series 2 name: (no name)\nSeries 2 number of values: 2\nSeries 2 minimum: 1\n"
       "Series 2 maximum: 2\nSeries 2 mean: 1.5\n"},
      {"titles as shown: a hidden one is not told, blanks around them go",
       "PARMS:V\nTITLE:  Main  "
       "\nTITLE:Second\nTITLEC:Across\nTITLEV:Up\nTITLEG:G\nTITLEG:v\nMAINXTITLE:OFF\n"
       "THREED:ON\nTITLEF:0.5,0.5,0,Note\n1:R\n",
       "", ""},
      {"the main title switched off",
       "PARMS:V\nTITLE:Main\nTITLEG:G\nTITLEG:v\nMAINTITLE:OFF\n1:R\n", "Title", ""},
      {"control characters in titles show as ?",
       "PARMS:V\nTITLE:a\x1b[31mred\x07\nTITLEC:x\xe9y\nTITLEG:G\nTITLEG:v\n1:R\n", "Title",
       "Title: a?[31mred?\n"},
      {"a byte that is no UTF-8 shows as U+FFFD",
       "PARMS:V\nTITLEC:x\xe9y\nTITLEG:G\nTITLEG:v\n1:R\n", "X axis title",
       "X axis title: x\xef\xbf\xbdy\n"},
  };
  for (const Case& c : cases) {
    RunResult r = describe(c.chart);
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.output << r.errors;
    // Status-only cases stop here; what they must show is compared below.
    if (c.prefix.empty() && c.expected.empty()) continue;
    // Either the full output or just the lines starting with the case's prefix, compared exactly.
    EXPECT_EQ(c.prefix.empty() ? r.output : lines_starting(r.output, c.prefix), c.expected)
        << c.what << "\n"
        << r.output;
  }
  // The cases above whose whole output is not compared: the facts that matter.
  RunResult axes =
      describe("PARMS:V\nTITLEG:G\nTITLEG:a\nTITLEG:b\nTITLEG:c\n4,OMIT,6:A\n1,,3:B\n");
  // The axis lines of the status-only chart with three columns, filtered by prefix and joined X
  // before Y.
  EXPECT_EQ(lines_starting(axes.output, "X axis") + lines_starting(axes.output, "Y axis"),
            "X axis range: 0 to 8\nX axis increment: 1\nY axis range: 0 to 6\n"
            "Y axis increment: 1\n");
  // The same chart as the titles case: the expected text has no X axis title line, matching
  // MAINXTITLE:OFF, and "Title: Main" has lost the blanks around it; a prefix with no matching
  // line adds nothing to the joined string.
  RunResult titles = describe(
      "PARMS:V\nTITLE:  Main  "
      "\nTITLE:Second\nTITLEC:Across\nTITLEV:Up\nTITLEG:G\nTITLEG:v\nMAINXTITLE:OFF\n"
      "THREED:ON\nTITLEF:0.5,0.5,0,Note\n1:R\n");
  EXPECT_EQ(lines_starting(titles.output, "3-D") + lines_starting(titles.output, "Title") +
                lines_starting(titles.output, "Second") +
                lines_starting(titles.output, "X axis t") +
                lines_starting(titles.output, "Y axis t") + lines_starting(titles.output, "Float"),
            "3-D: on\nTitle: Main\nSecond title line: Second\nY axis title: Up\n"
            "Floating title: Note\n");
}

// The example charts as text and in words, byte for byte as checked once by eye
// (tools/make-words-goldens.sh writes them again).
TEST(Describe, ExampleChartsMatchTheirGoldenFiles) {
  // At least five examples are required, so a missing or empty examples directory fails instead of
  // letting the loop pass with nothing checked.
  const std::vector<std::string> names = example_names();
  ASSERT_GE(names.size(), 5u);
  for (const std::string& name : names) {
    const std::string chart = source_path("examples/" + name + ".txt");
    RunResult words = run_zembra({"--describe", chart});
    ASSERT_EQ(words.status, 0) << name << words.output << words.errors;
    // The description must equal words/<name>.describe.txt byte for byte.
    EXPECT_EQ(words.output, read_file(fixture("words/" + name + ".describe.txt"))) << name;
    // Standard output is a pipe here: 80 columns.
    RunResult text = run_zembra({"--text", chart});
    ASSERT_EQ(text.status, 0) << name << text.output << text.errors;
    // The text picture must equal words/<name>.text.txt byte for byte, and nothing may go to
    // standard error.
    EXPECT_EQ(text.output, read_file(fixture("words/" + name + ".text.txt"))) << name;
    EXPECT_EQ(text.errors, "");
  }
}

// No escape byte in anything printed, even when titles hold escape sequences; every
// line ends in a newline.
TEST(TextOutput, NoEscapeCodesAndWholeLines) {
  // Titles, key columns, a floating title and a row title carrying ESC sequences, BEL, the
  // single-byte CSI control 0x9b and a cut-off sequence, all of which must come out with no ESC or
  // BEL byte.
  const std::string chart =
      "PARMS:V\nTITLE:\x1b[2J\x1b]0;owned\x07 sales\nTITLEG:\x1b[31mRegion\nTITLEG:A\x9b"
      "1m\nTITLEG:B\nKEYPOS:2\nTITLEF:0.5,0.5,0,\x1b[H\n10,12:Q\x1b[1\n11,5:Q2\n";
  // Each output mode alone, both together and a width given after the file name.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--text", "chart.txt"},
                                               {"--describe", "chart.txt"},
                                               {"--text", "--describe", "chart.txt"},
                                               {"chart.txt", "--width=120", "--text"}}) {
    RunResult r = run_on(chart, args);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << args[0];
    EXPECT_EQ(r.output.find('\x07'), std::string::npos) << args[0];
    // Asserted before back(), which needs a non-empty string.
    ASSERT_FALSE(r.output.empty());
    EXPECT_EQ(r.output.back(), '\n');
  }
}

TEST(TextOutput, WidthSetsTheColumns) {
  const std::string chart =
      "PARMS:V\nTITLE:Sales\nTITLEC:Quarter\nTITLEG:G\nTITLEG:a\nTITLEG:b\n10,12:Q1\n11,5:Q2\n";
  for (int width : {20, 80, 132}) {
    RunResult r = run_on(chart, {"--text", "--width=" + std::to_string(width), "chart.txt"});
    ASSERT_EQ(r.status, 0) << r.errors;
    // Rows of one character per cell of a picture `width` cells wide, its height in
    // the batch picture's proportions (348 / 720), 14 pixels a row.
    const int height = (width * 9 * 348 + 360) / 720;
    const int rows = (height + 13) / 14;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), rows) << width;
    size_t widest = 0, at = 0;
    while (at < r.output.size()) {
      const size_t end = r.output.find('\n', at);
      size_t characters = 0;
      // Counts characters, not bytes, by skipping UTF-8 continuation bytes (top bits 10): "é" is
      // C3 A9, where only C3 counts, giving one.
      for (size_t i = at; i < end; ++i) characters += (r.output[i] & 0xC0) != 0x80;
      widest = std::max(widest, characters);
      at = end + 1;
    }
    EXPECT_LE(widest, static_cast<size_t>(width));
    // The picture must fill at least three quarters of the columns: 15 of 20, 60 of 80, 99 of 132.
    EXPECT_GE(widest, static_cast<size_t>(width) * 3 / 4) << r.output;
  }
  // Without --width and with standard output no terminal: 80 columns.
  EXPECT_EQ(run_on(chart, {"--text", "chart.txt"}).output,
            run_on(chart, {"--width=80", "--text", "chart.txt"}).output);
}

// Errors as batch runs report them; mistakes on the command line with status 2.
TEST(TextOutput, ErrorsAndStatuses) {
  // Usage text is taken from --help, so the cases expecting usage follow whatever it prints.
  const std::string usage = run_zembra({"--help"}).output;
  // The tail of every --width complaint; each case puts the opening and the rejected value before
  // it, so "19" yields Bad value for --width: "19" followed by this text.
  const std::string bad_width = "\" (give a whole number of columns from 20 to 500)\n";
  // Unopenable files give status 1 with the message on standard output; command-line mistakes give
  // status 2 with the message on standard error.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--text", "missing.txt"}, 1, fatal_text("Could not open file missing.txt"), ""},
      {{"--describe", "missing.txt"}, 1, fatal_text("Could not open file missing.txt"), ""},
      {{"--text", "--width=19", "chart.txt"}, 2, "", "Bad value for --width: \"19" + bad_width},
      {{"--text", "--width=501", "chart.txt"}, 2, "", "Bad value for --width: \"501" + bad_width},
      {{"--text", "--width=", "chart.txt"}, 2, "", "Bad value for --width: \"" + bad_width},
      {{"--text", "--width=8x", "chart.txt"}, 2, "", "Bad value for --width: \"8x" + bad_width},
      {{"--text", "--width=-80", "chart.txt"}, 2, "", "Bad value for --width: \"-80" + bad_width},
      {{"--width=80", "chart.txt"}, 2, "", "--width=N goes with --text\n"},
      {{"--describe", "--width=80", "chart.txt"}, 2, "", "--width=N goes with --text\n"},
      {{"--text", "--width", "chart.txt"}, 2, "", usage},
      {{"--text", "chart.txt", "out.png"}, 2, "", usage},
      {{"--describe", "chart.txt", "keys.txt"}, 2, "", usage},
  };
  for (const Case& c : cases) {
    // All cases run in the same prepared directory, so only the arguments differ; every case has
    // at least two arguments for the failure message.
    RunResult r = run_in(sales_chart_dir(), c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.output, c.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.errors, c.err) << c.args[0] << " " << c.args[1];
  }
  // A chart that cannot be read: the batch run's message and status, word for word.
  const std::string bad = "PARMS:V\nMINY:5\nMAXY:1\n1,2\n";
  RunResult batch = run_on(bad, {"chart.txt", "out.png"});
  ASSERT_EQ(batch.status, 1);
  // Text and description runs must fail exactly as the batch run did, on both streams.
  for (const char* option : {"--text", "--describe"}) {
    RunResult r = run_on(bad, {option, "chart.txt"});
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.output, batch.output) << option;
    EXPECT_EQ(r.errors, batch.errors) << option;
  }
  // Standard input, a display that does not exist and no terminal change nothing.
  RunOptions o;
  // The chart comes through standard input ("-"), with a display name that does not exist and no
  // DISPLAY, WAYLAND_DISPLAY or TERM set.
  o.stdin_text = kSalesChart;
  o.env = {"FG_DISPLAY=NOSUCHDISPLAY"};
  o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "TERM"};
  RunResult piped = run_zembra({"--describe", "-"}, o);
  EXPECT_EQ(piped.status, 0) << piped.output << piped.errors;
  // Equal output holds only if kSalesChart is the same chart as the chart.txt in the prepared
  // directory.
  EXPECT_EQ(piped.output, run_in(sales_chart_dir(), {"--describe", "chart.txt"}).output);
  RunResult text = run_zembra({"--text", "-"}, o);
  EXPECT_EQ(text.status, 0) << text.output << text.errors;
  EXPECT_EQ(text.output, run_in(sales_chart_dir(), {"--text", "chart.txt"}).output);
}

// Both together: the picture, an empty line, the description.
TEST(TextOutput, TextAndDescribeTogether) {
  const std::string dir = sales_chart_dir();
  // The description is asked for first, yet the expected order is the picture, one empty line,
  // then the description.
  RunResult both = run_in(dir, {"--describe", "chart.txt", "--text"});
  ASSERT_EQ(both.status, 0);
  EXPECT_EQ(both.output, run_in(dir, {"--text", "chart.txt"}).output + "\n" +
                             run_in(dir, {"--describe", "chart.txt"}).output);
}
