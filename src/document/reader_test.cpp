/*
 * Tests read_chart_description on in-memory files opened with fmemopen, as the file "chart.txt".
 * The fixture installs an error sink that throws a ReaderFailure holding the message, the
 * error_context of that moment and the document read so far, so each error can be checked without
 * the program ending. Fixed cases cover keywords, switches, remembered ranges, titles, cells,
 * layouts, table growth, line edges and forced allocation failures. A randomized test reads
 * generated files twice, with quick_lines on and off, and requires byte-identical tables, the same
 * titles and the same warnings and errors.
 */
#include "document/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/table_testing.h"
#include "expr/express.h"
#include "platform/errors.h"

namespace {

using namespace std::string_literals;

struct ReaderFailure {
  std::string message;
  std::string context;
  ChartDocument read_so_far;
};

// Throwing here leaves the reader before report_error can end the program, so one test can go on
// to the next case.
void throw_failure(const std::string& message, const ChartDocument& read_so_far) {
  throw ReaderFailure{message, error_context, read_so_far};
}

// What reading a file left: the table, the titles, the warnings and the error.
struct ReadResult {
  CellBlock cells;
  std::vector<TitleSlot> row_titles;
  std::vector<std::string> typed_rows;
  int row_count = 0;
  std::string warnings, message, context;
};

// The same bits in every cell (NaN and -0 count), and the same of everything else.
::testing::AssertionResult same_reading(const ReadResult& a, const ReadResult& b) {
  // Compares raw bytes (size times 4), so two NaNs with the same bits match and 0 and -0 differ,
  // which == on floats would get wrong.
  const bool same_cells =
      a.cells.size() == b.cells.size() &&
      (a.cells.empty() || std::memcmp(a.cells.data(), b.cells.data(), a.cells.size() * 4) == 0);
  if (!same_cells) return ::testing::AssertionFailure() << "the cells differ";
  if (a.row_titles != b.row_titles) return ::testing::AssertionFailure() << "row titles differ";
  if (a.typed_rows != b.typed_rows) return ::testing::AssertionFailure() << "typed rows differ";
  if (a.row_count != b.row_count) return ::testing::AssertionFailure() << "row counts differ";
  if (a.warnings != b.warnings) {
    return ::testing::AssertionFailure() << "warnings:\n"
                                         << a.warnings << "against:\n"
                                         << b.warnings;
  }
  // Message and context are compared together, so the same error reported at another line still
  // fails.
  if (a.message != b.message || a.context != b.context) {
    return ::testing::AssertionFailure()
           << a.message << " " << a.context << " against " << b.message << " " << b.context;
  }
  return ::testing::AssertionSuccess();
}

// A cell of one of the shapes a data line may hold: mostly plain decimals of every
// length, with signs, points and leading zeros, and now and then anything else.
std::string random_cell(std::mt19937& rng) {
  // pick(n) is uniform over 0 to n - 1.
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto digits = [&](int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + pick(10));
    return d;
  };
  // Three cells in four are decimals: a sign one time in four, an integer part of 0 to 11 digits
  // one time in three and otherwise 0 to 4, and a fraction half the time, so "-" alone or "." can
  // also come out.
  if (pick(4) != 0) {
    std::string cell = pick(4) == 0 ? (pick(2) ? "-" : "+") : "";
    cell += digits(pick(3) == 0 ? pick(12) : pick(5));
    if (pick(2)) cell += "." + digits(pick(3) == 0 ? pick(12) : pick(4));
    return cell;
  }
  // Shapes at the edges of number reading: empty and padded cells, OMIT spellings, exponents, hex,
  // inf and nan, arithmetic, lone signs and points, values around 2^24 where floats stop holding
  // every integer, stray CRs and trailing junk.
  static const char* const odd[] = {
      "",           " 5",       "5 ",       "\t7",      "OMIT",       "omit",
      "Omitted",    "abc",      "1e3",      "2E-2",     "1e",         "0x1A",
      "inf",        "-nan",     "5-3",      "5 - 3",    "6/4",        "2*3",
      "-",          "+",        ".",        "-.",       "+.5",        "-0",
      "-0.0",       "16777216", "16777217", "33554432", "0000000001", "1234567890",
      "99999999.9", "2\r",      "3\r\r",    "--1",      "7 junk",     "1e50"};
  // std::size counts the entries, so one can be added here with no other change.
  return odd[pick(static_cast<int>(std::size(odd)))];
}

// A chart file of `rows` data lines under `columns` columns.
std::string random_chart(std::mt19937& rng, int columns, int rows) {
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // The first TITLEG names the group; each later one adds a column, so the file has exactly
  // `columns` columns.
  std::string text = "TITLE:random\nTITLEG:rows\n";
  for (int c = 0; c < columns; ++c) text += "TITLEG:c" + std::to_string(c) + "\n";
  // A plain newline comes three times in five; the others test CRs before it.
  const char* const endings[] = {"\n", "\n", "\n", "\r\n", "\r\r\n"};
  static const char* const titles[] = {"Row",
                                       "",
                                       "  spaced ",
                                       "x\\",
                                       "a\rb",
                                       "t\r",
                                       "long title long title long title long title long title "
                                       "long title long title long title long"};
  for (int r = 0; r < rows; ++r) {
    // One line in eight has 0 to `columns` cells, so short rows and empty lines occur.
    const int cells = pick(8) == 0 ? pick(columns + 1) : columns;
    std::string line;
    for (int c = 0; c < cells; ++c) line += (c ? "," : "") + random_cell(rng);
    if (pick(6) == 0) line += ":" + std::string(titles[pick(std::size(titles))]);
    // One line in 40 gets a NUL followed by text; the NUL ends the line's text, so what follows
    // must have no effect.
    if (pick(40) == 0) line += std::string(1, '\0') + (pick(2) ? "9,9" : "\\");
    // A line continued on the next one, with or without text after the backslash.
    if (pick(15) == 0) {
      // The break goes anywhere from before the first character to after the last, either bare or
      // with text after the backslash.
      line.insert(pick(static_cast<int>(line.size()) + 1), pick(2) ? "\\\n" : "\\ cut\n");
    }
    text += line;
    // Now and then a line that ends the reading or changes it.
    if (pick(2000) == 0) {
      const char* const fatal[] = {"\nPARSE", "\nTITLE:late", "\n3x4",
                                   "\n1,1,1,1,1,1,1,1,1,1,1,1,1"};
      text += fatal[pick(std::size(fatal))];
    }
    // 1000 characters is one more than the 999 a line may hold, so this ends the reading with
    // "Data line too long".
    if (pick(3000) == 0) text += "\n" + std::string(1000, '1');
    // The last line may have no newline.
    if (r + 1 < rows || pick(2)) text += endings[pick(std::size(endings))];
  }
  return text;
}

class Reader : public ::testing::Test {
 protected:
  // Every test gets the throwing sink, so any error shows up as a ReaderFailure.
  void SetUp() override { options.error_sink = throw_failure; }
  // error_context is shared with the reader; clearing it stops one test's context from leaking
  // into the next.
  void TearDown() override { error_context.clear(); }

  // Reads `text` as the file "chart.txt" into `doc`; after an error `doc` holds what
  // was read up to it.
  void read(const std::string& text) {
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    ASSERT_NE(in, nullptr);
    // Closes the stream also when a ReaderFailure passes through.
    struct Closer {
      FILE* f;
      ~Closer() { std::fclose(f); }
    } closer{in};
    try {
      doc = read_chart_description(in, "chart.txt", ranges, options);
    } catch (ReaderFailure& f) {
      // Keeps what was read before the error, then rethrows so failure() and read_result() see it.
      doc = f.read_so_far;
      throw;
    }
  }

  // The failure reading `text` ends with.
  ReaderFailure failure(const std::string& text) {
    try {
      read(text);
    } catch (const ReaderFailure& f) {
      return f;
    }
    // Reaching here means the text read without an error; the empty result then fails the caller's
    // checks as well.
    ADD_FAILURE() << "no error for:\n" << text;
    return {};
  }

  // Reads `text` with the one-pass reading of plain data lines on or off.
  ReadResult read_result(const std::string& text, bool quick_lines) {
    // Set for this read only and set back to on at the end, so other tests keep the default.
    options.quick_lines = quick_lines;
    ReadResult result;
    ::testing::internal::CaptureStderr();
    try {
      read(text);
    } catch (const ReaderFailure& f) {
      result.message = f.message;
      result.context = f.context;
    }
    // Warnings go to standard error, so capturing it lets the two readings' warnings be compared.
    result.warnings = ::testing::internal::GetCapturedStderr();
    options.quick_lines = true;
    result.cells = doc.cells;
    result.row_titles = doc.row_titles;
    result.typed_rows = doc.typed_rows;
    result.row_count = doc.row_count;
    return result;
  }

  RememberedRanges ranges{};
  ReaderOptions options;
  ChartDocument doc;
};

// PARMS:V gives a bar chart; the first TITLEG names the group and each later one adds a column;
// "OMIT" becomes OMIT_VALUE; untouched switches keep a fresh document's values and unnamed ranges
// stay MISSING_VALUE.
TEST_F(Reader, KeywordsTitlesAndCellsFillTheDocument) {
  read(
      "PARMS:V\nTITLE:Sales by region\nTITLEC:Quarter\nTITLEV:Units\nTITLEG:Region\n"
      "TITLEG:North\nTITLEG:South\n10,12:Q1\n11,OMIT:Q2\nYSCALE:ON\n");
  EXPECT_EQ(doc.chart_type, ChartType::bar);
  EXPECT_EQ(doc.data_layout, DataLayout::grc);
  EXPECT_EQ(doc.first_title, "Sales by region");
  EXPECT_EQ(doc.second_title, "");
  EXPECT_EQ(doc.TITLEC, "Quarter");
  EXPECT_EQ(doc.TITLEV, "Units");
  EXPECT_EQ(doc.first_titleg, "Region");
  ASSERT_EQ(doc.column_count, 2);
  EXPECT_EQ(doc.column_titles, (std::vector<TitleSlot>{"North", "South"}));
  ASSERT_EQ(doc.row_count, 2);
  EXPECT_EQ(table_rows_of(doc), (std::vector<std::vector<float>>{{10, 12}, {11, OMIT_VALUE}}));
  EXPECT_EQ(doc.row_titles, (std::vector<TitleSlot>{"Q1", "Q2"}));
  EXPECT_EQ(doc.YSCALE, 1);
  ChartDocument fresh;
  EXPECT_EQ(doc.XAXIS, fresh.XAXIS);
  EXPECT_EQ(doc.XSCALE, fresh.XSCALE);
  EXPECT_EQ(doc.KEY, fresh.KEY);
  EXPECT_EQ(doc.KEYPOS, fresh.KEYPOS);
  EXPECT_TRUE(doc.xy_pairs.empty());
  EXPECT_TRUE(doc.floating_titles.empty());
  for (float r : {ranges.MINX, ranges.MAXX, ranges.XINC, ranges.MINY, ranges.MAXY, ranges.YINC}) {
    EXPECT_EQ(r, MISSING_VALUE);
  }
}

// Line numbers count from 1 and include blank lines; XY pair errors carry the number of the last
// line, so that check comes only after the whole file is read. "TITLE :x" is no keyword because of
// the space, so it is read as a data line.
TEST_F(Reader, FatalErrorsGiveTheirMessageAndLine) {
  const std::string long_line(1000, '1');
  struct Case {
    std::string text, message;
    int line;
  } cases[] = {
      {"PARMS: S\n", "Unknown PARMS switch", 1},
      {"\nPARMS:s\n", "Unknown PARMS switch", 2},
      {"PARMS:\n", "Unknown PARMS switch", 1},
      {"PARMS\n", "Unknown PARMS switch", 1},
      {"TITLEG:a\nTITLEG:b\n1\nTITLE:x\n", "TITLE in the wrong place!", 4},
      {"TITLEG:a\nTITLEG:b\n1\nTITLEV:x\n", "TITLEV in the wrong place!", 4},
      {"TITLEG:a\nTITLEG:b\n1\nTITLEC:x\n", "TITLEC in the wrong place!", 4},
      {"TITLEG:a\nTITLEG:b\n1\nTITLEG:x\n", "TITLEG in the wrong place!", 4},
      {"TITLE:a\nTITLE:b\nTITLE:c\n", "3 TITLEs", 3},
      {"TITLE:a\nTITLE:b\nTITLE:\n", "3 TITLEs", 3},
      {"TITLEV:a\nTITLEV:b\n", "2 TITLEVs", 2},
      {"TITLEC:a\nTITLEC:b\n", "2 TITLECs", 2},
      {"TITLEF:1,2,3\n", "Syntax error in TITLEF", 1},
      {"TITLEF:1,2,x,text\n", "Syntax error in TITLEF", 1},
      {"TITLEF:1,2,3,\n", "Syntax error in TITLEF", 1},
      {"1,2\n", "Too many values in a row", 1},
      {"TITLEG:only\n1\n", "Too many values in a row", 2},
      {"TITLEG:g\nTITLEG:a\nTITLEG:b\nTITLEG:c\n1,2,3\n1,2,3,\n", "Too many values in a row", 6},
      {"TITLE :x\n", "Too many values in a row", 1},
      {"TITLEG:g\nTITLEG:a\n3x4\n", "3x4  - Syntax error", 3},
      {"TITLEG:g\nTITLEG:a\n  5 . 3 :row\n", "5 . 3   - Syntax error", 3},
      {"TITLE:x\n" + long_line + "\n", "Data line too long", 2},
      {"TITLE:" + std::string(990, 'x') + "\\\nabcd\n", "Data line too long", 2},
      {"TITLE:a\\\nb\\\n" + long_line + "\n", "Data line too long", 3},
      {"TITLEG:g\nTITLEG:a\nTITLEG:b\nDATATYPE:XY1,3\n1,2\n",
       "XY pair 1,3 refers to a column that does not exist", 5},
      {"TITLEG:g\nTITLEG:a\nTITLEG:b\nDATATYPE:XY0,2\n1,2\n\n",
       "XY pair 0,2 refers to a column that does not exist", 6},
      {"TITLEG:g\nTITLEG:a\nTITLEG:b\nDATATYPE:XY1,2,3\n1,2\n",
       "XY pair 1,2 refers to a column that does not exist", 5},
      {"TITLEG:g\nTITLEG:a\nPARMS:S\n1\n", "XY pair 1,2 refers to a column that does not exist", 4},
  };
  for (const Case& c : cases) {
    ReaderFailure f = failure(c.text);
    EXPECT_EQ(f.message, c.message) << c.text;
    EXPECT_EQ(f.context, "at line " + std::to_string(c.line) + " of chart.txt") << c.text;
  }
}

// Without PARMS:S or L the chart is a bar chart; S or L alone switch the layout to xy with a
// default pair, which a later PARMS:V does not undo. Unknown or space-led DATATYPEs are ignored,
// "GRCX" reads as grc, "XY3" gives columns 2 and 1 counted from 0, and pairs stay when the layout
// changes.
TEST_F(Reader, ChartTypeAndLayout) {
  struct Case {
    std::string text;
    ChartType chart_type;
    DataLayout layout;
    std::vector<XYPair> pairs;
  } cases[] = {
      {"", ChartType::bar, DataLayout::grc, {}},
      {"PARMS:V\n", ChartType::bar, DataLayout::grc, {}},
      {"PARMS:L\nDATATYPE:GC\n", ChartType::line, DataLayout::gc, {}},
      {"DATATYPE:GC\nPARMS:S\n", ChartType::scatter, DataLayout::gc, {}},
      {"PARMS:L\n", ChartType::line, DataLayout::xy, {{0, 1, -1.0f}}},
      {"PARMS:S\nPARMS:V\n", ChartType::bar, DataLayout::xy, {{0, 1, -1.0f}}},
      {"DATATYPE:GRCX\n", ChartType::bar, DataLayout::grc, {}},
      {"DATATYPE:gcr\n", ChartType::bar, DataLayout::gcr, {}},
      {"DATATYPE:GR\n", ChartType::bar, DataLayout::gr, {}},
      {"DATATYPE:GCR\nDATATYPE:FOO\nDATATYPE: GC\n", ChartType::bar, DataLayout::gcr, {}},
      {"DATATYPE:XY3,4,2.5\nDATATYPE:xy 5 , 6\n",
       ChartType::bar,
       DataLayout::xy,
       {{2, 3, 2.5f}, {4, 5, -1.0f}}},
      {"DATATYPE:XY\n", ChartType::bar, DataLayout::xy, {{0, 1, -1.0f}}},
      {"DATATYPE:XY3\n", ChartType::bar, DataLayout::xy, {{2, 1, -1.0f}}},
      {"DATATYPE:XY1,2\nDATATYPE:GC\n", ChartType::bar, DataLayout::gc, {{0, 1, -1.0f}}},
  };
  for (const Case& c : cases) {
    doc = ChartDocument();
    read(c.text);
    EXPECT_EQ(doc.chart_type, c.chart_type) << c.text;
    EXPECT_EQ(doc.data_layout, c.layout) << c.text;
    ASSERT_EQ(doc.xy_pairs.size(), c.pairs.size()) << c.text;
    for (size_t i = 0; i < c.pairs.size(); ++i) {
      EXPECT_EQ(doc.xy_pairs[i].x_column, c.pairs[i].x_column) << c.text;
      EXPECT_EQ(doc.xy_pairs[i].y_column, c.pairs[i].y_column) << c.text;
      EXPECT_EQ(doc.xy_pairs[i].z_value, c.pairs[i].z_value) << c.text;
    }
  }
}

// Pairs that name existing columns are accepted, z included, even with data lines following.
TEST_F(Reader, XYPairsInsideTheTableAreAccepted) {
  read("TITLEG:g\nTITLEG:a\nTITLEG:b\nTITLEG:c\nDATATYPE:XY3,1,3.9\nDATATYPE:XY2,3,-4\n1,2,3\n");
  ASSERT_EQ(doc.xy_pairs.size(), 2u);
  EXPECT_EQ(doc.xy_pairs[0].z_value, 3.9f);
}

// Only the word ON switches on, in any case and after leading spaces, with text after it ignored;
// YES, an empty value and "ONION" give 0. A keyword ends at a comma, so "MEAN,1,2" turns MEAN off
// again, and a KEYPOS that is no number leaves 4.
TEST_F(Reader, SwitchesAndNumbers) {
  read(
      "XAXIS:on\nYAXIS:YES\nXTICKS:\nYTICKS\nXSCALE:  On  trailing\nYSCALE:ONION\n"
      "MEAN:ON\nMEAN,1,2\nxony:ON\nkey:off\nTHREED,x:on\nKEYPOS:4\nSHADE: -3\nKEYPOS:x\n");
  EXPECT_EQ(doc.XAXIS, 1);
  EXPECT_EQ(doc.YAXIS, 0);
  EXPECT_EQ(doc.XTICKS, 0);
  EXPECT_EQ(doc.YTICKS, 0);
  EXPECT_EQ(doc.XSCALE, 1);
  EXPECT_EQ(doc.YSCALE, 0);
  EXPECT_EQ(doc.MEAN, 0);
  EXPECT_EQ(doc.XONY, 1);
  EXPECT_EQ(doc.KEY, 0);
  EXPECT_EQ(doc.THREED, 1);
  EXPECT_EQ(doc.KEYPOS, 4);
  EXPECT_EQ(doc.SHADE, -3);
  EXPECT_EQ(doc.row_count, 0);
}

// Text that is no number leaves a range as it was, and 1e10 equals MISSING_VALUE, so MINY looks
// unset; doc.MINX stays 0 because ranges are only remembered. PCF and PATH are accepted, and the
// PATH value may hold its own colon.
TEST_F(Reader, RangesAreRememberedNotApplied) {
  read("MINX:5\nMAXX:abc\nyinc: 2.5\nMINY:1e10\nMAXY:-7\nMAXY:x\nPCF:whatever\nPATH:c:\\x\n");
  EXPECT_EQ(ranges.MINX, 5.0f);
  EXPECT_EQ(ranges.MAXX, MISSING_VALUE);
  EXPECT_EQ(ranges.XINC, MISSING_VALUE);
  EXPECT_EQ(ranges.MINY, MISSING_VALUE);
  EXPECT_EQ(ranges.MAXY, -7.0f);
  EXPECT_EQ(ranges.YINC, 2.5f);
  EXPECT_EQ(doc.MINX, 0.0f);
}

// An empty TITLE while the first title is still empty uses up no slot, so the 90-character one
// becomes the second title, cut to 80. A trailing backslash joins lines, keeping the next line's
// leading space. TITLEF text loses its leading spaces, and TITLEF is allowed after data.
TEST_F(Reader, Titles) {
  std::string long_title(90, 'a');
  read("TITLE:\nTITLE:  First\nTITLE:" + long_title +
       "\nTITLEV:v\\\n joined\\\n\\\nagain\nTITLEG:\nTITLEG:\nTITLEG:  col\n"
       "TITLEF: 10 , 20.5 , 90 ,  Hello there\n1,2\nTITLEF:-1,2,0,after data\n");
  EXPECT_EQ(doc.first_title, "  First");
  EXPECT_EQ(doc.second_title, std::string(80, 'a'));
  EXPECT_EQ(doc.TITLEV, "v joinedagain");
  EXPECT_EQ(doc.first_titleg, "");
  EXPECT_EQ(doc.column_titles, (std::vector<TitleSlot>{"", "  col"}));
  ASSERT_EQ(doc.floating_titles.size(), 2u);
  EXPECT_EQ(doc.floating_titles[0].x, 10.0f);
  EXPECT_EQ(doc.floating_titles[0].y, 20.5f);
  EXPECT_EQ(doc.floating_titles[0].rotation, 90);
  EXPECT_EQ(doc.floating_titles[0].text, "Hello there");
  EXPECT_EQ(doc.floating_titles[1].text, "after data");
}

// Four TITLEGs give three columns. Cells do arithmetic even without PARSE ("5 - 3" is 2, "6/4"
// 1.5), take hex and inf, and stop at junk ("7 x" is 7, "1e" is 1); text that is no number, empty
// cells and missing cells are MISSING_VALUE. Blank lines add no row, so 12 lines give 10 rows;
// 1e38*10 and 1/0 overflow to infinity, and 16777216+1 rounds to 16777216.
TEST_F(Reader, DataCells) {
  read(
      "TITLEG:g\nTITLEG:a\nTITLEG:b\nTITLEG:c\n"
      "1,2,3\n"
      "1,,3:Total\n"
      " 5-3, 5 - 3, abc\n"
      "OMIT, omitted ,1e3:  spaced title\n"
      "6/4,2*3,7 x\n"
      "1\n"
      "0x10, -inf, 1e\n"
      "   ,\t, :\n"
      "\n   \t\n"
      "1.5+2.25,1e38*10,-0.1\r\n"
      "16777216+1,0.1+0.2,1/0\n");
  std::vector<std::vector<float>> expected = {
      {1, 2, 3},
      {1, MISSING_VALUE, 3},
      {2, 2, MISSING_VALUE},
      {OMIT_VALUE, OMIT_VALUE, 1000},
      {1.5f, 6, 7},
      {1, MISSING_VALUE, MISSING_VALUE},
      {16, -INFINITY, 1},
      {MISSING_VALUE, MISSING_VALUE, MISSING_VALUE},
      {3.75f, INFINITY, -0.1f},
      {16777216.0f, 0.1f + 0.2f, INFINITY},
  };
  EXPECT_EQ(table_rows_of(doc), expected);
  EXPECT_EQ(doc.row_count, 10);
  EXPECT_EQ(doc.row_titles, (std::vector<TitleSlot>{std::nullopt, "Total", std::nullopt,
                                                    "  spaced title", std::nullopt, std::nullopt,
                                                    std::nullopt, "", std::nullopt, std::nullopt}));
}

// 150 columns and 2500 rows overrun the designed sizes and are kept; only the first 100 row titles
// are stored, yet later titles are still cut from the cells.
TEST_F(Reader, TablesGrowPastTheirDesignedSizesButRowTitlesStopAtRow100) {
  std::string text = "TITLEG:g\n";
  for (int c = 0; c < 150; ++c) text += "TITLEG:c" + std::to_string(c) + "\n";
  for (int r = 0; r < 2500; ++r) text += std::to_string(r) + ",OMIT:r" + std::to_string(r) + "\n";
  read(text);
  EXPECT_EQ(doc.column_count, 150);
  ASSERT_EQ(doc.column_titles.size(), 150u);
  EXPECT_EQ(doc.column_titles[149], "c149");
  ASSERT_EQ(doc.row_count, 2500);
  ASSERT_EQ(doc.cells.size(), 2500u * 150);
  ASSERT_EQ(doc.row_titles.size(), 100u);
  EXPECT_EQ(doc.row_titles[99], "r99");
  EXPECT_EQ(table_row(doc, 100)[0], 100.0f);
  EXPECT_EQ(table_row(doc, 100)[1],
            OMIT_VALUE);  // the text after the colon is cut off all the same
  EXPECT_EQ(table_row(doc, 2499)[2], MISSING_VALUE);
}

// Arithmetic cells work before PARSE as well; after it, spaces around an expression are allowed
// and OMIT still reads.
TEST_F(Reader, ParseModeCellsAreExpressions) {
  read("TITLEG:g\nTITLEG:a\nTITLEG:b\n2*3,4\nPARSE\n2*3,OMIT\n (1+2)*2 , 1/3\n");
  EXPECT_EQ(table_rows_of(doc), (std::vector<std::vector<float>>{
                                    {6, 4}, {6, OMIT_VALUE}, {6, static_cast<float>(1.0 / 3)}}));
}

// The second read gets a new document, so nothing of the first one's titles, table, pairs or
// layout remains.
TEST_F(Reader, ReadingStartsFromAClearedDocument) {
  read("TITLE:t\nTITLEG:g\nTITLEG:a\nTITLEG:b\nDATATYPE:XY\nTITLEF:1,2,3,x\n1,2:r\n");
  read("TITLEG:h\n");
  EXPECT_EQ(doc.first_title, "");
  EXPECT_EQ(doc.first_titleg, "h");
  EXPECT_EQ(doc.column_count, 0);
  EXPECT_EQ(doc.row_count, 0);
  EXPECT_TRUE(doc.cells.empty());
  EXPECT_TRUE(doc.row_titles.empty());
  EXPECT_TRUE(doc.column_titles.empty());
  EXPECT_TRUE(doc.floating_titles.empty());
  EXPECT_TRUE(doc.xy_pairs.empty());
  EXPECT_EQ(doc.data_layout, DataLayout::grc);
}

TEST_F(Reader, LineEdges) {
  // A NUL ends a line's text; a 999-character line fits, also with a CR before its
  // newline; the last line needs no newline.
  std::string fits = "TITLE:" + std::string(993, 'x');
  // "TITLE:" plus 993 characters is exactly 999, so it fits; the NUL hides ",ignored" and the
  // final "8" needs no newline.
  read(fits + "\r\nTITLEG:g\nTITLEG:a\n7 junk\0,ignored\n8"s);
  EXPECT_EQ(doc.first_title, std::string(80, 'x'));
  EXPECT_EQ(table_rows_of(doc), (std::vector<std::vector<float>>{{7}, {8}}));
  // A continuation at the end of the file ends the line where it was cut.
  doc = ChartDocument();
  read("TITLE:abc\\");
  EXPECT_EQ(doc.first_title, "abc");
  // A carriage return that ends the text, before a NUL or at the very end, is dropped
  // as before a newline: a saved title then reads back the same.
  doc = ChartDocument();
  read("TITLEG:g\nTITLEG:a\r\0\0\nTITLEG:b\r"s);
  EXPECT_EQ(doc.column_titles, (std::vector<TitleSlot>{std::string("a"), std::string("b")}));
}

// nth counts table allocations in order: in the third case the row comes before its title, and
// PARMS:S alone allocates its default XY pair.
TEST_F(Reader, AllocationFailuresReportOutOfMemory) {
  struct Case {
    std::string text;
    int nth;
    std::string message;
  } cases[] = {
      {"TITLEG:g\nTITLEG:a\n", 1, "Out of memory (malloc failed)"},
      {"TITLEG:g\nTITLEG:a\n1\n", 2, "Out of memory (malloc failed)"},
      {"TITLEG:g\nTITLEG:a\n1:x\n", 2, "Out of memory (malloc failed)"},
      {"TITLEF:1,2,3,x\n", 1, "Out of memory (realloc failed)"},
      {"DATATYPE:XY\n", 1, "Out of memory (realloc failed)"},
      {"PARMS:S\n", 1, "Out of memory (realloc failed)"},
  };
  for (const Case& c : cases) {
    doc = ChartDocument();
    options.allocation_failure = c.nth;
    EXPECT_EQ(failure(c.text).message, c.message) << c.text;
    options.allocation_failure = 0;
  }
}

// Plain data lines are read in one pass; any other line goes the general way. Both
// must leave the same table, titles, warnings and errors on files of every sort of
// line, small ones and ones longer than a read block.
TEST_F(Reader, PlainDataLinesReadAsTheGeneralWayReadsThem) {
  std::mt19937 rng(99);
  int rows_read = 0;
  for (int i = 0; i < 400; ++i) {
    // Every hundredth file spans several read blocks (of 64 KiB).
    const bool long_file = i % 100 == 0;
    const int columns = long_file ? 10 : 1 + static_cast<int>(rng() % 12);
    const int rows = long_file ? 6000 : static_cast<int>(rng() % 60);
    const std::string text = random_chart(rng, columns, rows);
    ReadResult quick = read_result(text, true);
    // The same text is read both ways; ASSERT stops at the first file that differs, printing it
    // when it is short.
    ReadResult general = read_result(text, false);
    ASSERT_TRUE(same_reading(quick, general))
        << (text.size() < 4000 ? text : "file " + std::to_string(i) + " of the run");
    rows_read += quick.row_count;
  }
  // Guards against generated files ending so early that few rows are compared.
  EXPECT_GT(rows_read, 10000);
}

}  // namespace
