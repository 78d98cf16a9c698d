/*
 * Checks the expression parser through its public entry points: each test installs record_report
 * as the process-wide handler, parses into a buffer the fixture owns, and compares the reports,
 * the result of parse and the value of the tree. Tables of cases pin operator grouping, arithmetic
 * edge cases, literal rounding, and the exact order and text of error reports. Further tests look
 * inside the tree and the operator tables, override the two protected operations, push the nesting
 * and operator limits, inject allocation failures, and compare the number scanner with sscanf and
 * printf.
 */
#include "expr/express.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "expr/nodes.h"

namespace express {
namespace {

// One handler call. The code is kept as an int so that expected lists can be written as plain
// pairs like {0, "X"} and compared with the defaulted ==.
struct Report {
  int code;
  std::string text;
  bool operator==(const Report&) const = default;
};

// Filled by record_report. Tests clear it right before the parse whose reports they check, and
// value also clears it.
std::vector<Report> reports;

int record_report(ErrorCode code, const char* text) {
  reports.push_back({static_cast<int>(code), text});
  return 1;
}

// Lets gtest print a mismatching report as {code, "text"} in failure messages.
void PrintTo(const Report& r, std::ostream* os) {
  *os << "{" << r.code << ", \"" << r.text << "\"}";
}

class ExpressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reports.clear();
    set_error_handler(record_report);
  }
  // Restores the default handler and puts node_allocation_failure_after back to -1, the value the
  // memory tests change, so no injected failure outlives its test.
  void TearDown() override {
    set_error_handler(nullptr);
    node_allocation_failure_after = -1;
  }

  // Parses a copy of `text` and gives the parse result.
  int parse(const std::string& text) {
    // parse upper-cases in place, so it gets a writable NUL-terminated copy. The copy is kept in
    // the fixture, which lets a test read the rewritten text afterwards.
    buffer.assign(text.begin(), text.end());
    buffer.push_back('\0');
    return parser.parse(buffer.data());
  }
  // Demands a clean parse (result 1 and no report) before evaluating, so every value case also
  // checks that its text is accepted silently.
  double value(const std::string& text) {
    reports.clear();
    EXPECT_EQ(parse(text), 1) << text;
    EXPECT_TRUE(reports.empty()) << text << " reported " << reports.size();
    return parser.evaluate();
  }

  ExpressionParser parser;
  std::vector<char> buffer;
};

struct ValueCase {
  const char* text;
  double expected;
};

TEST_F(ExpressTest, GroupingFollowsTheLevels) {
  // Worked groupings: 2 POW 3 POW 2 is (2^3)^2 = 64, not 2^9. -2 POW 2 is (-2)^2 = 4, because
  // prefix operators bind tighter than any infix level. 7 MOD 4 * 2 is 7 MOD 8 = 7, while 2 * 3
  // MOD 4 is 6 MOD 4 = 2. 3 > 2 > 1 is (3 > 2) > 1, that is 1 > 1 = 0.
  const ValueCase cases[] = {
      {"10 - 3 - 2", 5}, {"8 / 2 / 2", 2},   {"2 POW 3 POW 2", 64}, {"- - 3", 3},
      {"-2 POW 2", 4},   {"2 POW -1", 0.5},  {"LOG 100 * 2", 4},    {"ABS -3 * 2", 6},
      {"SIN 0 + 1", 1},  {"7 MOD 4 * 2", 7}, {"2 * 3 MOD 4", 2},    {"1 < 2 = 1", 1},
      {"1 < 2 < 3", 1},  {"3 > 2 > 1", 0},   {"1 | 0 & 0", 1},      {"1 - -1", 2},
      {"1 + 2 * 3", 7},  {"(1 + 2) * 3", 9}, {"1 + -1", 0},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(value(c.text), c.expected) << c.text;
  // Tokens need no blanks between them: PX is matched as a fixed text right after the digit.
  EXPECT_EQ(value("2PX3"), value("2 PX 3"));
}

TEST_F(ExpressTest, OperatorResults) {
  // MOD results here are never negative: -7 MOD 3 gives 2, 7 MOD -3 gives 1, and 7.9 and -7.9 act
  // as 7 and -7. The = and > cases with 0.00000005 show that comparisons treat values that close
  // as equal.
  const ValueCase cases[] = {
      {"7 MOD 3", 1},
      {"-7 MOD 3", 2},
      {"7 MOD -3", 1},
      {"7.9 MOD 3", 1},
      {"-7.9 MOD 3", 2},
      {"5 MOD 0", 0},
      {"0.1 + 0.2 = 0.3", 1},
      {"1 + 0.00000005 = 1", 1},
      {"1 + 0.00000005 > 1", 0},
      {"0 * (1 / 0)", 0},
      {"0 & (1 / 0)", 0},
      {"1 | (1 / 0)", 1},
      {"!0", 1},
      {"!5", 0},
      {"!-0", 1},
      {"1 / 0 > 1000", 1},
      {"3 != 3", 0},
      {"2 <= 2", 1},
      {"2 >= 3", 0},
      {"0 | 0", 0},
      {"2 & 3", 1},
      {"LOG(100)", 2},
      {"EXP 0", 1},
      {"COS 0", 1},
      {"ARCTAN 0 + ARCSIN 0 + TAN 0", 0},
      {"LN EXP 2", 2},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(value(c.text), c.expected) << c.text;
  // EXPECT_NEAR where the result is not an exact double; the statistical cases are checked to
  // about six decimals.
  EXPECT_NEAR(value("ARCCOS -1"), 3.14159265358979, 1e-14);
  EXPECT_NEAR(value("3.84 PX 1"), 0.050044, 5e-7);
  EXPECT_NEAR(value("2.228 PT 10"), 0.050012, 5e-7);
  EXPECT_NEAR(value("PN 1.96"), 0.974994, 5e-7);
  EXPECT_NEAR(value("LFACT 5"), 4.787492, 5e-7);
}

TEST_F(ExpressTest, ShortCircuitsSkipTheRightOperand) {
  // A NaN on the right would otherwise show in the result.
  EXPECT_EQ(value("0 * (0 / 0)"), 0.0);
  EXPECT_FALSE(std::signbit(value("0 * -5")));   // +0.0, not -0.0
  EXPECT_TRUE(std::signbit(value("-0.5 * 0")));  // a nonzero left multiplies as usual
  EXPECT_EQ(value("1 | 0 / 0"), 1.0);
  EXPECT_EQ(value("0 & 0 / 0"), 0.0);
  EXPECT_EQ(value("0 | 0 / 0"), 1.0);  // evaluated, and a NaN counts as true
}

TEST_F(ExpressTest, NaNComparesUnequalOnly) {
  // With a NaN operand, = and every ordered comparison give 0, and only != gives 1.
  const ValueCase cases[] = {{"0/0 = 0/0", 0}, {"0/0 != 0/0", 1}, {"0/0 < 1", 0},
                             {"0/0 > 1", 0},   {"0/0 <= 1", 0},   {"0/0 >= 1", 0}};
  for (const ValueCase& c : cases) EXPECT_EQ(value(c.text), c.expected) << c.text;
}

// Out-of-domain arithmetic gives IEEE values and reports nothing.
TEST_F(ExpressTest, DomainErrorsAreSilent) {
  EXPECT_TRUE(std::isnan(value("LN -1")));
  EXPECT_TRUE(std::isnan(value("ARCSIN 2")));
  EXPECT_EQ(value("1 / 0"), INFINITY);
  EXPECT_EQ(value("EXP 1000"), INFINITY);
  EXPECT_TRUE(std::isnan(value("1000 PX 1000")));
}

// Truncations beyond the 16-bit range saturate; the result stays in 0 .. |b|-1.
TEST_F(ExpressTest, ModSaturatesOutsideSixteenBits) {
  // 1E300 and 1/0 saturate like 100000 does: 32767 MOD 1000 = 767.
  const ValueCase cases[] = {
      {"100000 MOD 10", 7},                           // 32767 MOD 10
      {"-100000 MOD 10", 2},                          // -32768 MOD 10
      {"5 MOD -100000", 5},                           // divisor -32768, magnitude 32768
      {"-1 MOD -100000", 32767},                      // -1 + 32768
      {"1E300 MOD 1000", 767},   {"(0/0) MOD 7", 0},  // NaN truncates to 0
      {"7 MOD (0/0)", 0},        {"(1/0) MOD 1000", 767},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(value(c.text), c.expected) << c.text;
}

TEST_F(ExpressTest, LiteralsKeepSixSignificantDigits) {
  // Each literal passes through its %g text: 3.14159265 becomes 3.14159, so the difference is
  // exactly 0, and 123456.7 becomes 123457.
  const ValueCase cases[] = {
      {"3.14159265 - 3.14159", 0},
      {"1234567", 1234570},
      {"0.1", 0.1},
      {"1E6", 1000000},
      {".5", 0.5},
      {"1e-5", 0.00001},
      {"123456.7", 123457},
      {"0.000123456789", 0.000123457},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(value(c.text), c.expected) << c.text;
}

TEST_F(ExpressTest, CaseDoesNotMatterAndTheBufferIsUpperCased) {
  EXPECT_EQ(value("log(100)"), 2);
  EXPECT_EQ(value("Log 100"), value("LOG 100"));
  // pow and mod are upper-cased before matching, giving 2 POW 3 MOD 5 = 8 MOD 5 = 3.
  EXPECT_EQ(value("2 pow 3 mod 5"), 3);
  EXPECT_EQ(value("1e2"), 100);
  parse("ln 2");
  EXPECT_STREQ(buffer.data(), "LN 2");
  reports.clear();
  // The report quotes the upper-cased buffer, so the stray x comes back as X.
  parse("3 x");
  EXPECT_EQ(reports, (std::vector<Report>{{0, "X"}}));
}

struct ReportCase {
  const char* text;
  int result;
  std::vector<Report> reports;
  double value;  // of the tree afterwards
};

TEST_F(ExpressTest, ReportSequences) {
  // Traced: in +1 the + is not a prefix operator, so it is read as a number (reported, value 0),
  // and the 1 after it is left over and reported by parse. In LNX the X ends the scan with an
  // empty token, which is reported once by the number reader and once as leftover text; LN 0 gives
  // -inf.
  const ReportCase cases[] = {
      {"+1", 1, {{0, "+"}, {0, "1"}}, 0},
      {"()", 1, {{0, ")"}, {1, ""}}, 0},
      {"LNX", 1, {{0, ""}, {0, "X"}}, -INFINITY},  // LN 0
      {"3 4", 1, {{0, "4"}}, 3},
      {"(3", 1, {{1, ""}}, 3},
      {"(3 4", 1, {{1, ""}}, 3},  // the 4 is consumed in place of ")"
      {"3 +", 1, {{0, ""}}, 3},
      {"3 $", 1, {{0, "$"}}, 3},
      {"3 + $x ", 1, {{0, ""}, {0, "$X "}}, 3},
      {"2 * (3 + 4", 1, {{1, ""}}, 14},
      {"LOG100", 1, {}, 2},
  };
  for (const ReportCase& c : cases) {
    reports.clear();
    EXPECT_EQ(parse(c.text), c.result) << c.text;
    EXPECT_EQ(reports, c.reports) << c.text;
    EXPECT_EQ(parser.evaluate(), c.value) << c.text;
  }
}

TEST_F(ExpressTest, TextWithoutFirstTokenKeepsTheOldTree) {
  // The \xA0 case shows that only ASCII blanks are skipped, so the whole text is quoted. In every
  // case the 13.5 tree from 12.5 + 1 must survive.
  const ReportCase cases[] = {
      {"", 0, {{2, ""}}, 0},
      {" \t\r\n\v\f", 0, {{2, ""}}, 0},
      {"  $5", 0, {{0, "$5"}}, 0},
      {"\xA0 5", 0, {{0, "\xA0 5"}}, 0},  // bytes above 127 are not blanks
  };
  for (const ReportCase& c : cases) {
    value("12.5 + 1");
    reports.clear();
    EXPECT_EQ(parse(c.text), 0) << c.text;
    EXPECT_EQ(reports, c.reports) << c.text;
    EXPECT_EQ(parser.evaluate(), 13.5) << c.text;
  }
}

TEST_F(ExpressTest, TreeIsBuiltFromClonedPrototypesAndReleased) {
  // 1 + 2 * 3 puts the product in the right operand of the sum. Entry 1 of levels 4 and 6 is
  // checked to be + and *. The tree nodes share their prototype's function but are distinct
  // objects.
  value("1 + 2 * 3");
  auto* plus = dynamic_cast<InfixNode*>(parser.root);
  ASSERT_NE(plus, nullptr);
  auto* times = dynamic_cast<InfixNode*>(plus->operands[1]);
  ASSERT_NE(times, nullptr);
  const auto* add_proto = dynamic_cast<const InfixNode*>(operator_tables.levels[4][1].prototype);
  const auto* mul_proto = dynamic_cast<const InfixNode*>(operator_tables.levels[6][1].prototype);
  EXPECT_STREQ(operator_tables.levels[4][1].text, "+");
  EXPECT_STREQ(operator_tables.levels[6][1].text, "*");
  EXPECT_EQ(plus->function, add_proto->function);
  EXPECT_EQ(times->function, mul_proto->function);
  EXPECT_NE(plus, add_proto);
  EXPECT_EQ(parser.evaluate(), parser.evaluate());  // evaluation changes nothing

  // After destroy the root is null and evaluate gives 0; a second destroy must do nothing.
  parser.destroy(0);
  EXPECT_EQ(parser.root, nullptr);
  EXPECT_EQ(parser.evaluate(), 0);
  parser.destroy(0);  // nothing left to release
}

TEST_F(ExpressTest, OperatorTablesHoldTheLevelsInOrder) {
  // Levels run from loosest to tightest binding. The walk stops at the first level whose first
  // entry is null, which parse_level treats as the prefix level.
  const std::vector<std::vector<std::string>> expected = {
      {"|"},      {"&"},   {"!=", "="}, {"<", ">", "<=", ">="}, {"-", "+"}, {"MOD"},
      {"/", "*"}, {"POW"}, {"PX", "PT"}};
  std::vector<std::vector<std::string>> levels;
  for (const auto& level : operator_tables.levels) {
    if (level[0].text == nullptr) break;
    levels.emplace_back();
    for (const OperatorEntry* e = level; e->text; ++e) levels.back().push_back(e->text);
  }
  EXPECT_EQ(levels, expected);
  // Fourteen prefix entries, followed by the null text that ends find_entry's search.
  EXPECT_EQ(operator_tables.prefix_count, 14);
  EXPECT_STREQ(operator_tables.prefix[13].text, "LFACT");
  EXPECT_EQ(operator_tables.prefix[14].text, nullptr);
}

TEST_F(ExpressTest, SetOperandRefusesSlotsBeyondTheCount) {
  // A PrefixNode has one operand slot: slot 1 is refused with result 0 and a math report with an
  // empty text, while slot 0 is accepted.
  PrefixNode node(nullptr);
  ConstantNode operand(1);
  EXPECT_EQ(node.set_operand(1, &operand), 0);
  EXPECT_EQ(node.operands[1], nullptr);
  EXPECT_EQ(reports, (std::vector<Report>{{3, ""}}));
  EXPECT_EQ(node.set_operand(0, &operand), 1);
  // Clears the slot so the node no longer holds the address of the local operand when both are
  // destroyed.
  node.operands[0] = nullptr;
}

TEST_F(ExpressTest, DefaultHandlerPrintsOneLine) {
  set_error_handler(nullptr);
  testing::internal::CaptureStdout();
  parse("(3");
  // The first line ends in a space because the missing ) report has an empty text.
  parse("3 %s%n");  // user text is never a format
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: missing ) \nError: syntax error - %S%N\n");
  EXPECT_STREQ(error_message(ErrorCode::no_memory), "no memory for a number");
  EXPECT_STREQ(error_message(ErrorCode::math), "mathematical error in");
}

// A handler that ends the run by throwing (as the program's exit hook does in tests
// and fuzzing) leaves no half-built operand behind; the leak checker would see it.
TEST_F(ExpressTest, HandlerThatThrowsLeaksNothing) {
  struct Stop {};
  // Each text reaches a report while subtrees are held in local operand slots, so the throw
  // unwinds through those frames.
  set_error_handler([](ErrorCode, const char*) -> int { throw Stop{}; });
  for (const char* text : {"1 + 2 * X", "1 - (2 POW 3 $", "3 | LOG"}) {
    ExpressionParser parser;
    std::string buffer = text;
    EXPECT_THROW(parser.parse(buffer.data()), Stop) << text;
  }
}

// Deep nesting stops at a fixed depth with one report, whatever the length.
TEST_F(ExpressTest, NestingIsBounded) {
  for (const char c : {'(', '-'}) {
    reports.clear();
    // A million ( or - signs are cut off at depth 200 with one report, and the remaining text is
    // skipped rather than recursed into.
    EXPECT_EQ(parse(std::string(1000000, c) + "1"), 1);
    EXPECT_EQ(reports, (std::vector<Report>{{0, "nesting deeper than 200 levels"}})) << c;
  }
  reports.clear();
  // Without a final number the same single report is made; abandoning suppresses every further
  // report.
  parse(std::string(1000000, '('));
  EXPECT_EQ(reports.size(), 1u);

  // Exactly 200 levels pass because the check refuses only at depth 200, so 201 parentheses give
  // one report. Parentheses and prefix signs count against the same limit (100 + 100).
  const std::string deepest = std::string(200, '(') + "7" + std::string(200, ')');
  EXPECT_EQ(value(deepest), 7);
  EXPECT_EQ(value(std::string(100, '(') + std::string(100, '-') + "7" + std::string(100, ')')), 7);
  reports.clear();
  parse("(" + deepest + ")");
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(ExpressTest, OperatorCountIsBounded) {
  std::string chain = "1";
  // Exactly 5000 operators are allowed; the count is checked after each operator node is made.
  for (int i = 0; i < 5000; ++i) chain += "+1";
  EXPECT_EQ(value(chain), 5001);

  std::string huge = "1";
  for (int i = 0; i < 500000; ++i) huge += "+1";
  reports.clear();
  // Half a million operators end in one report, and the partial tree built before abandoning must
  // still evaluate.
  EXPECT_EQ(parse(huge), 1);
  EXPECT_EQ(reports, (std::vector<Report>{{0, "more than 5000 operators"}}));
  parser.evaluate();
}

TEST_F(ExpressTest, NoMemoryForAConstantIsReportedAndCountsAsZero) {
  const struct {
    const char* text;
    long failure_after;
    double value;
  } cases[] = {{"5", 0, 0}, {"5 + 3", 1, 5}, {"5 MOD 3", 1, 0}, {"-(5)", 0, 0}};
  for (const auto& c : cases) {
    reports.clear();
    node_allocation_failure_after = c.failure_after;
    EXPECT_EQ(parse(c.text), 1) << c.text;
    EXPECT_EQ(reports, (std::vector<Report>{{9, ""}})) << c.text;
    EXPECT_EQ(parser.evaluate(), c.value) << c.text;
  }
}

TEST_F(ExpressTest, NoMemoryForAnOperatorStopsTheProgram) {
  // The threadsafe style runs the death test in a fresh run of the test binary. The expected text
  // matches what make_operator prints to stderr.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        node_allocation_failure_after = 2;  // both constants, not the "+"
        parse("1 + 2");
      },
      testing::ExitedWithCode(1), "Assertion failed: temp, file express");
}

// A parser whose number reader knows one more primary, through the
// overridable operations.
class PiParser : public ExpressionParser {
 protected:
  // Skips spaces only, then takes PI as its own token unless an X follows; everything else goes to
  // the base scanner.
  const char* next_token(const char* pos) override {
    while (*pos == ' ') ++pos;
    if (pos[0] == 'P' && pos[1] == 'I' && pos[2] != 'X') {
      std::snprintf(token_text, sizeof token_text, "PI");
      return pos + 2;
    }
    return ExpressionParser::next_token(pos);
  }
  // Gives the PI token the value 3.5 and hands every other token to the base reader.
  const char* read_number(ExprNode** slot, const char* pos) override {
    if (std::string(token_text) != "PI") return ExpressionParser::read_number(slot, pos);
    *slot = make_constant(3.5);
    return next_token(pos);
  }
};

TEST_F(ExpressTest, OverriddenOperationsAreUsedByTheParser) {
  PiParser pi;
  // parse upper-cases the lower case pi before the overrides see it; 2 * 3.5 + 3.5 = 10.5. The
  // parenthesised pi shows that parse_primary also reaches the overrides.
  char text[] = "2 * pi + (pi)";
  EXPECT_EQ(pi.parse(text), 1);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(pi.evaluate(), 10.5);
}

// Exposes the scanner to compare it with the C library directly.
class ScanProbe : public ExpressionParser {
 public:
  // Exposes the protected scanner and its token buffer.
  const char* scan(const char* pos) { return next_token(pos); }
  const char* token() const { return token_text; }
};

TEST_F(ExpressTest, TokensAreTriedInOrder) {
  struct TokenCase {
    const char* text;
    const char* token;
    int advance;
  };
  // Worked cases: "! =" gives ! because the blank splits the pair, and 12.5.5 stops at the second
  // point. In "\t." the tab is skipped and . is no number, so the token is empty and the position
  // stays just past the tab (advance 1). 1234567 shows the %g text, while the advance counts all
  // seven digits.
  const TokenCase cases[] = {
      {"<=5", "<=", 2},        {"!=", "!=", 2},
      {"! =", "!", 1},         {"  >= ", ">=", 4},
      {"LOG100", "LOG", 3},    {"LNX", "LN", 2},
      {"LFACT", "LFACT", 5},   {"ARCSIN", "ARCSIN", 6},
      {"PX", "PX", 2},         {"PTX", "PT", 2},
      {"EXP1", "EXP", 3},      {"1E5", "100000", 3},
      {"1E", "1", 2},          {"1E+X", "1", 3},
      {"0X1P3", "8", 5},       {"0X", "", 0},
      {"INF", "inf", 3},       {"X", "", 0},
      {"12.5.5", "12.5", 4},   {"1234567", "1.23457e+06", 7},
      {"1E-300", "1e-300", 6}, {"1E999", "inf", 5},
      {"\t.", "", 1},          {"", "", 0},
  };
  ScanProbe probe;
  for (const TokenCase& c : cases) {
    const char* end = probe.scan(c.text);
    EXPECT_STREQ(probe.token(), c.token) << c.text;
    EXPECT_EQ(end - c.text, c.advance) << c.text;
  }
}

// The number scanner reads exactly what "%lf%n" reads and prints what "%g"
// prints, on texts made of the characters numbers are built from.
TEST_F(ExpressTest, NumberScanningMatchesTheCLibrary) {
  std::mt19937 random(12345);
  // The point and E appear twice, so they are drawn twice as often. The fixed seed makes every run
  // draw the same texts.
  const std::string alphabet = "0123456789..EEX+-PAFINTY()_ ";
  ScanProbe probe;
  for (int i = 0; i < 20000; ++i) {
    std::string text(1 + random() % 12, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    if (!((text[0] >= '0' && text[0] <= '9') || text[0] == '.' || text[0] == 'I' || text[0] == 'N'))
      continue;  // only texts that reach the number reader

    double v = 0;
    int n = 0;
    char expected[32] = "";
    // When sscanf reads nothing, the scanner must give an empty token and stay in place. The first
    // character is never a blank here, so the expected advance is 0.
    const bool read = std::sscanf(text.c_str(), "%lf%n", &v, &n) == 1;
    if (read) std::snprintf(expected, sizeof expected, "%g", v);

    const char* end = probe.scan(text.c_str());
    ASSERT_STREQ(probe.token(), expected) << '"' << text << '"';
    ASSERT_EQ(end - text.c_str(), read ? n : 0) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace express
