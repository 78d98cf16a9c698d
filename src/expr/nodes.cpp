/*
 * Builds and tears down the expression tree nodes, and holds their operator functions and the
 * shared operator tables. Each operator function gets its operand nodes unevaluated and calls
 * value_of itself, so the logical operators and multiplication can skip their right side.
 * Parse-time nodes come from allocate, through clone or make_constant, which honours the failure
 * hook. The constructor of the global operator_tables fills both tables with prototypes, and its
 * destructor frees each prototype through destroy.
 */
#include "expr/nodes.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "expr/express.h"
#include "expr/statistics.h"
#include "platform/numeric.h"

namespace express {

// Test-only allocation-failure hook (deliberate global): -1 in the program.
long node_allocation_failure_after = -1;

namespace {

// Allocates a node, honouring the test hook; null when memory is exhausted.
template <typename Node, typename Arg>
ExprNode* allocate(Arg arg) {
  // The hook fails exactly one allocation and then disarms itself. With 2, two allocations succeed
  // (2 to 1, then 1 to 0), and the third returns null and resets the hook to -1.
  if (node_allocation_failure_after == 0) {
    node_allocation_failure_after = -1;
    return nullptr;
  }
  if (node_allocation_failure_after > 0) --node_allocation_failure_after;
  return new (std::nothrow) Node(arg);
}

double truth(bool b) {
  return b ? 1.0 : 0.0;
}
bool is_true(double v) {
  return v != 0.0;
}  // a NaN counts as true

// Comparisons look at the operands rounded to float, so values that print the
// same in a chart compare equal.
float as_float(const ExprNode* n) {
  // For example, 0.1 and 0.1 + 1e-12 round to the same float, so = gives 1 for them.
  return static_cast<float>(value_of(n));
}

// This is a short circuit: the right operand is evaluated only when the left is false, and any
// nonzero left, NaN included, gives 1.
double op_or(const ExprNode* l, const ExprNode* r) {
  if (is_true(value_of(l))) return 1.0;
  return truth(is_true(value_of(r)));
}
double op_and(const ExprNode* l, const ExprNode* r) {
  if (!is_true(value_of(l))) return 0.0;
  return truth(is_true(value_of(r)));
}
double op_ne(const ExprNode* l, const ExprNode* r) {
  return truth(as_float(l) != as_float(r));
}
double op_eq(const ExprNode* l, const ExprNode* r) {
  return truth(as_float(l) == as_float(r));
}
double op_lt(const ExprNode* l, const ExprNode* r) {
  return truth(as_float(l) < as_float(r));
}
double op_gt(const ExprNode* l, const ExprNode* r) {
  return truth(as_float(l) > as_float(r));
}
double op_le(const ExprNode* l, const ExprNode* r) {
  return truth(as_float(l) <= as_float(r));
}
double op_ge(const ExprNode* l, const ExprNode* r) {
  return truth(as_float(l) >= as_float(r));
}
double op_sub(const ExprNode* l, const ExprNode* r) {
  return value_of(l) - value_of(r);
}
double op_add(const ExprNode* l, const ExprNode* r) {
  return value_of(l) + value_of(r);
}

// Non-negative remainder of the 16-bit truncations: always in 0 .. |b| - 1.
double op_mod(const ExprNode* l, const ExprNode* r) {
  const int a = truncate_to_int16(value_of(l));
  const int d = std::abs(truncate_to_int16(value_of(r)));  // int: |-32768| fits
  if (d == 0) return 0.0;
  const int rem = a % d;
  // C++ % keeps the sign of the dividend, so a negative remainder is shifted up. With a = -7 and d
  // = 3, -7 % 3 is -1 and the result is 2. A zero divisor gives 0 instead of dividing.
  return rem < 0 ? rem + d : rem;
}
double op_div(const ExprNode* l, const ExprNode* r) {
  return value_of(l) / value_of(r);
}
double op_mul(const ExprNode* l, const ExprNode* r) {
  // A zero left gives 0 even when the right side would be NaN or infinite. A left of -0.0 compares
  // equal to 0.0, so it gives +0.0 too.
  const double left = value_of(l);
  if (left == 0.0) return 0.0;  // +0.0, and the right side stays unevaluated
  return left * value_of(r);
}
double op_pow(const ExprNode* l, const ExprNode* r) {
  return std::pow(value_of(l), value_of(r));
}
double op_px(const ExprNode* l, const ExprNode* r) {
  return chi_square_upper_tail(value_of(l), value_of(r));
}
double op_pt(const ExprNode* l, const ExprNode* r) {
  return student_t_two_tail(value_of(l), value_of(r));
}

double op_neg(const ExprNode* x) {
  return -value_of(x);
}
double op_not(const ExprNode* x) {
  return truth(value_of(x) == 0.0);
}
double op_abs(const ExprNode* x) {
  return std::fabs(value_of(x));
}
double op_log(const ExprNode* x) {
  return std::log10(value_of(x));
}
double op_ln(const ExprNode* x) {
  return std::log(value_of(x));
}
double op_exp(const ExprNode* x) {
  return std::exp(value_of(x));
}
double op_sin(const ExprNode* x) {
  return std::sin(value_of(x));
}
double op_asin(const ExprNode* x) {
  return std::asin(value_of(x));
}
double op_cos(const ExprNode* x) {
  return std::cos(value_of(x));
}
double op_acos(const ExprNode* x) {
  return std::acos(value_of(x));
}
double op_tan(const ExprNode* x) {
  return std::tan(value_of(x));
}
double op_atan(const ExprNode* x) {
  return std::atan2(value_of(x), 1.0);
}
double op_pn(const ExprNode* x) {
  return normal_cdf(value_of(x));
}
double op_lfact(const ExprNode* x) {
  return log_factorial(value_of(x));
}

}  // namespace

// Operands are freed before this node, depth first, and each slot is nulled. With flags 0 the node
// keeps its own memory but holds no dangling operands.
void ExprNode::destroy(int flags) {
  for (int i = 0; i < operand_count; ++i) {
    if (operands[i]) {
      operands[i]->destroy(1);
      operands[i] = nullptr;
    }
  }
  if (flags & 1) delete this;
}

// An out-of-range index changes no slot, so the node does not take the operand.
int ExprNode::set_operand(int index, ExprNode* operand) {
  if (index < 0 || index >= operand_count) {
    report_to_handler(ErrorCode::math, "");
    return 0;
  }
  operands[index] = operand;
  return 1;
}

// A clone copies only the function or value, and its slots start empty until set_operand fills
// them. It is null when the hook or the heap refuses.
ExprNode* InfixNode::clone() const {
  return allocate<InfixNode>(function);
}
ExprNode* PrefixNode::clone() const {
  return allocate<PrefixNode>(function);
}
ExprNode* ConstantNode::clone() const {
  return allocate<ConstantNode>(value);
}
ExprNode* make_constant(double value) {
  return allocate<ConstantNode>(value);
}

// Builds nine infix levels, loosest first: |; &; != =; < > <= >=; - +; MOD; / *; POW; PX PT. An
// empty level 9 follows, where the prefixes take over. A level holds at most four operators, so
// its null terminator fits in the five entries.
OperatorTables::OperatorTables() {
  add_prefix("-", op_neg);
  add_prefix("!", op_not);
  add_prefix("ABS", op_abs);
  add_prefix("LOG", op_log);
  add_prefix("LN", op_ln);
  add_prefix("EXP", op_exp);
  add_prefix("SIN", op_sin);
  add_prefix("ARCSIN", op_asin);
  add_prefix("COS", op_cos);
  add_prefix("ARCCOS", op_acos);
  add_prefix("TAN", op_tan);
  add_prefix("ARCTAN", op_atan);
  add_prefix("PN", op_pn);
  add_prefix("LFACT", op_lfact);
  // This null entry after the fourteen prefixes ends the prefix table.
  prefix[prefix_count] = OperatorEntry{};

  add_infix("|", op_or);
  start_level("&", op_and);
  start_level("!=", op_ne);
  add_infix("=", op_eq);
  start_level("<", op_lt);
  add_infix(">", op_gt);
  add_infix("<=", op_le);
  add_infix(">=", op_ge);
  start_level("-", op_sub);
  add_infix("+", op_add);
  start_level("MOD", op_mod);
  start_level("/", op_div);
  add_infix("*", op_mul);
  start_level("POW", op_pow);
  start_level("PX", op_px);
  add_infix("PT", op_pt);
  // Close the last level; the empty level after it is where prefixes begin.
  end_level();
  ++current_level;
  levels[current_level][0] = OperatorEntry{};
}

OperatorTables::~OperatorTables() {
  for (OperatorEntry& e : prefix) {
    if (e.prototype) e.prototype->destroy(1);
    e.prototype = nullptr;
  }
  for (auto& level : levels) {
    for (OperatorEntry& e : level) {
      if (e.prototype) e.prototype->destroy(1);
      e.prototype = nullptr;
    }
  }
}

void OperatorTables::add_prefix(const char* text, PrefixFunction fn) {
  // Prototypes use plain new rather than allocate, so the test hook never counts or fails them.
  prefix[prefix_count] = OperatorEntry{text, new PrefixNode(fn)};
  ++prefix_count;
}

void OperatorTables::add_infix(const char* text, InfixFunction fn) {
  levels[current_level][level_count] = OperatorEntry{text, new InfixNode(fn)};
  ++level_count;
}

void OperatorTables::end_level() {
  levels[current_level][level_count] = OperatorEntry{};
}

// Closing the current level writes its null terminator at level_count, the index just past its
// last operator.
void OperatorTables::start_level(const char* text, InfixFunction fn) {
  end_level();
  ++current_level;
  level_count = 0;
  add_infix(text, fn);
}

const OperatorTables operator_tables;

}  // namespace express
