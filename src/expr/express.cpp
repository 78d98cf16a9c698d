#include "expr/express.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "expr/nodes.h"

namespace express {
namespace {

// Deepest nesting of parentheses and prefix operators taken together, and the
// most operator nodes in one tree. Both keep the recursion of parsing,
// evaluating and destroying a tree far inside the stack; cells never come near.
constexpr int kMaxNesting = 200;
constexpr int kMaxOperators = 5000;
constexpr const char* kTooDeep = "nesting deeper than 200 levels";
constexpr const char* kTooLong = "more than 5000 operators";

constexpr const char* kMessages[] = {"syntax error -", "missing )", "blank line",
                                     "mathematical error in"};
constexpr const char* kNoMemoryMessage = "no memory for a number";

// The fixed token texts in the order they are tried: a two-character comparison
// comes before its one-character beginning.
struct FixedText {
  const char* text;
  size_t length;
};
constexpr FixedText kFixedTexts[] = {
    {"!=", 2},     {">=", 2},  {"<=", 2},    {"(", 1},     {")", 1},   {"|", 1},      {"&", 1},
    {"!", 1},      {"<", 1},   {">", 1},     {"=", 1},     {"-", 1},   {"+", 1},      {"*", 1},
    {"/", 1},      {"MOD", 3}, {"POW", 3},   {"PX", 2},    {"PT", 2},  {"LOG", 3},    {"LN", 2},
    {"PN", 2},     {"EXP", 3}, {"ABS", 3},   {"LFACT", 5}, {"SIN", 3}, {"ARCSIN", 6}, {"COS", 3},
    {"ARCCOS", 6}, {"TAN", 3}, {"ARCTAN", 6}};

// Whether `text` begins with the `length` characters of `fixed` (which holds no
// NUL, so the comparison stops at the end of `text`).
bool begins_with(const char* text, const char* fixed, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] != fixed[i]) return false;
  }
  return true;
}

bool same_text(const char* a, const char* b) {
  return a[0] == b[0] && std::strcmp(a, b) == 0;
}

int default_handler(ErrorCode code, const char* text) {
  std::printf("Error: %s %s\n", error_message(code), text);
  return 1;
}

// The one handler of the process (see set_error_handler): deliberate global state.
ErrorHandler current_handler = default_handler;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool is_word_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '(' ||
         c == ')';
}

const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

// Length of the text at `p` that the C library's "%lf" could be reading: every
// character it might consume, ending where no number can go on. Scanning only
// this span keeps each token's cost to its own length.
size_t number_span(const char* p) {
  const char* q = p;
  if (q[0] == '0' && (q[1] == 'X' || q[1] == 'x')) {
    q += 2;
    while (is_hex_digit(*q)) ++q;
    if (*q == '.') ++q;
    while (is_hex_digit(*q)) ++q;
    if (*q == 'P' || *q == 'p') {
      ++q;
      if (*q == '+' || *q == '-') ++q;
      while (is_digit(*q)) ++q;
    }
    return static_cast<size_t>(q - p);
  }
  if (is_digit(*q) || *q == '.') {
    while (is_digit(*q)) ++q;
    if (*q == '.') ++q;
    while (is_digit(*q)) ++q;
    if (*q == 'E' || *q == 'e') {
      ++q;
      if (*q == '+' || *q == '-') ++q;
      while (is_digit(*q)) ++q;
    }
    return static_cast<size_t>(q - p);
  }
  // INF, INFINITY, NAN: words of a few letters.
  if (*q == 'I' || *q == 'i' || *q == 'N' || *q == 'n') {
    size_t n = 0;
    while (n < 64 && is_word_char(q[n])) ++n;
    return n;
  }
  return 0;
}

// Reads a number at `p` as "%lf%n" does and writes its "%g" text into `token`.
// Gives the count of characters consumed, or -1 when no number starts there.
long scan_number(const char* p, char* token, size_t room) {
  const size_t span = number_span(p);
  if (span == 0) return -1;

  // Plain digits with at most one point: a correctly rounded conversion gives
  // the same double as the C library, without copying.
  double value = 0;
  const auto [end, ec] = std::from_chars(p, p + span, value, std::chars_format::fixed);
  if (ec == std::errc() && end == p + span) {
    const auto out = std::to_chars(token, token + room - 1, value, std::chars_format::general, 6);
    *out.ptr = '\0';
    return static_cast<long>(span);
  }

  std::string copy(p, span);
  int consumed = 0;
  if (std::sscanf(copy.c_str(), "%lf%n", &value, &consumed) != 1) return -1;
  std::snprintf(token, room, "%g", value);
  return consumed;
}

}  // namespace

const char* error_message(ErrorCode code) {
  const int number = static_cast<int>(code);
  if (number >= 0 && number <= 3) return kMessages[number];
  if (code == ErrorCode::no_memory) return kNoMemoryMessage;
  return "unknown error";
}

void set_error_handler(ErrorHandler handler) {
  current_handler = handler ? std::move(handler) : ErrorHandler(default_handler);
}

void report_to_handler(ErrorCode code, const char* text) {
  (void)current_handler(code, text);
}

ExpressionParser::ExpressionParser() = default;

ExpressionParser::~ExpressionParser() {
  release_tree();
}

int ExpressionParser::parse(char* text) {
  for (char* c = text; *c; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
  abandoned_ = false;
  operators_made_ = 0;

  const char* pos = next_token(text);
  if (token_text[0] == '\0') {
    const char* rest = skip_blanks(pos);
    if (*rest == '\0') {
      report_to_handler(ErrorCode::blank, "");
    } else {
      report_to_handler(ErrorCode::syntax, rest);
    }
    return 0;
  }

  release_tree();
  pos = parse_level(0, &root, pos, 0);
  if (abandoned_) return 1;
  if (token_text[0] != '\0') {
    report_to_handler(ErrorCode::syntax, token_text);
  } else {
    const char* rest = skip_blanks(pos);
    if (*rest != '\0') report_to_handler(ErrorCode::syntax, rest);
  }
  return 1;
}

double ExpressionParser::evaluate() const {
  return value_of(root);
}

void ExpressionParser::release_tree() {
  if (root) root->destroy(1);
  root = nullptr;
}

void ExpressionParser::destroy(int /*flags*/) {
  release_tree();
}

const char* ExpressionParser::next_token(const char* pos) {
  pos = skip_blanks(pos);
  for (const FixedText& fixed : kFixedTexts) {
    if (begins_with(pos, fixed.text, fixed.length)) {
      std::memcpy(token_text, fixed.text, fixed.length + 1);
      return pos + fixed.length;
    }
  }
  const long consumed = scan_number(pos, token_text, sizeof token_text);
  if (consumed < 0) {
    token_text[0] = '\0';
    return pos;
  }
  if (consumed == 0) return pos + std::strlen(pos);
  return pos + consumed;
}

const char* ExpressionParser::read_number(ExprNode** slot, const char* pos) {
  // The token text is the number rounded to six significant digits, so this
  // is the value every literal takes.
  *slot = make_constant(std::strtod(token_text, nullptr));
  if (token_text[0] != '.' && !is_digit(token_text[0]))
    report_to_handler(ErrorCode::syntax, token_text);
  if (*slot == nullptr) report_to_handler(ErrorCode::no_memory, "");
  return next_token(pos);
}

const char* ExpressionParser::abandon(const char* pos, const char* why) {
  report_to_handler(ErrorCode::syntax, why);
  abandoned_ = true;
  token_text[0] = '\0';
  return pos + std::strlen(pos);
}

// An operator node that cannot be made stops the program: the tree cannot be
// completed and there is no sensible value to give instead.
ExprNode* ExpressionParser::make_operator(const ExprNode* prototype) {
  ExprNode* temp = prototype->clone();
  if (temp == nullptr) {
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed: temp, file express, line %d\n", __LINE__);
    std::exit(1);
  }
  ++operators_made_;
  return temp;
}

namespace {
// Destroys a local operand slot still holding a subtree when its frame is left.
struct OperandGuard {
  ExprNode*& node;
  ~OperandGuard() {
    if (node) node->destroy(1);
  }
};

const OperatorEntry* find_entry(const OperatorEntry* entries, const char* token) {
  for (; entries->text != nullptr; ++entries) {
    if (same_text(entries->text, token)) return entries;
  }
  return nullptr;
}
}  // namespace

// level-k := level-(k+1) { operator-of-level-k level-(k+1) }, grouping from the
// left; the first level without operators is the prefix level.
const char* ExpressionParser::parse_level(int level, ExprNode** slot, const char* pos, int depth) {
  const OperatorEntry* entries = operator_tables.levels[level];
  if (entries[0].text == nullptr) return parse_prefix(slot, pos, depth);
  pos = parse_level(level + 1, slot, pos, depth);
  while (!abandoned_) {
    const OperatorEntry* match = find_entry(entries, token_text);
    if (match == nullptr) break;
    pos = next_token(pos);
    ExprNode* right = nullptr;
    // An error handler that ends the run by unwinding (tests, fuzzing) must not leak
    // the half-built right operand.
    OperandGuard guard{right};
    pos = parse_level(level + 1, &right, pos, depth);
    ExprNode* node = make_operator(match->prototype);
    node->set_operand(0, *slot);
    node->set_operand(1, right);
    right = nullptr;
    *slot = node;
    if (!abandoned_ && operators_made_ > kMaxOperators) return abandon(pos, kTooLong);
  }
  return pos;
}

// prefix := prefix-operator prefix | primary
const char* ExpressionParser::parse_prefix(ExprNode** slot, const char* pos, int depth) {
  const OperatorEntry* match = find_entry(operator_tables.prefix, token_text);
  if (match == nullptr) return parse_primary(slot, pos, depth);
  if (depth >= kMaxNesting) return abandon(pos, kTooDeep);
  pos = next_token(pos);
  pos = parse_prefix(slot, pos, depth + 1);
  ExprNode* node = make_operator(match->prototype);
  node->set_operand(0, *slot);
  *slot = node;
  if (!abandoned_ && operators_made_ > kMaxOperators) return abandon(pos, kTooLong);
  return pos;
}

// primary := "(" expression ")" | number
const char* ExpressionParser::parse_primary(ExprNode** slot, const char* pos, int depth) {
  if (!same_text(token_text, "(")) return read_number(slot, pos);
  if (depth >= kMaxNesting) return abandon(pos, kTooDeep);
  pos = next_token(pos);
  pos = parse_level(0, slot, pos, depth + 1);
  if (abandoned_) return pos;
  // Whatever stands in place of ")" is consumed as if it were one.
  if (!same_text(token_text, ")")) report_to_handler(ErrorCode::missing_paren, "");
  return next_token(pos);
}

}  // namespace express
