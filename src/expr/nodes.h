// Expression tree nodes and the program-wide operator tables of `express`.
// A node owns the nodes in its operand slots. Operator nodes hold a plain
// operator function that receives its operand nodes unevaluated, so each
// operator decides whether and when to evaluate them (short circuits).
// The tables are filled by static initialisation, before main, and the parser
// makes every operator node by cloning one of their prototypes.
#pragma once

#include <cstdint>

#include "expr/express.h"

namespace express {

// Abstract expression node: up to four operand slots, the first
// `operand_count` of which are used.
class ExprNode {
 public:
  explicit ExprNode(int16_t count) : operand_count(count) {}
  virtual ~ExprNode() = default;
  ExprNode(const ExprNode&) = delete;
  ExprNode& operator=(const ExprNode&) = delete;

  // Destroys every operand (freeing it), then frees this node when bit 0 of
  // `flags` is set.
  virtual void destroy(int flags);
  // The node's value; changes nothing, so a tree may be evaluated repeatedly.
  virtual double evaluate() const = 0;
  // A new node of the same kind and function or value with empty slots; null
  // when memory is exhausted.
  virtual ExprNode* clone() const = 0;

  // Places `operand` in slot `index`: 1, or 0 after a code 3 report when the
  // index is not below the operand count.
  int set_operand(int index, ExprNode* operand);

  const int16_t operand_count;
  ExprNode* operands[4] = {};
};

// Value of an operand slot; a slot left empty (after an allocation failure)
// counts as 0, like the constant that stands in for a missing primary.
inline double value_of(const ExprNode* node) {
  return node ? node->evaluate() : 0.0;
}

using InfixFunction = double (*)(const ExprNode* left, const ExprNode* right);
using PrefixFunction = double (*)(const ExprNode* operand);

class InfixNode final : public ExprNode {
 public:
  explicit InfixNode(InfixFunction fn) : ExprNode(2), function(fn) {}
  double evaluate() const override { return function(operands[0], operands[1]); }
  ExprNode* clone() const override;
  const InfixFunction function;
};

class PrefixNode final : public ExprNode {
 public:
  explicit PrefixNode(PrefixFunction fn) : ExprNode(1), function(fn) {}
  double evaluate() const override { return function(operands[0]); }
  ExprNode* clone() const override;
  const PrefixFunction function;
};

class ConstantNode final : public ExprNode {
 public:
  explicit ConstantNode(double v) : ExprNode(0), value(v) {}
  double evaluate() const override { return value; }
  ExprNode* clone() const override;
  const double value;
};

// Makes a constant node; null when memory is exhausted.
ExprNode* make_constant(double value);

// Test hook: when non-negative, the number of node allocations that succeed
// before exactly one fails as if memory were exhausted; -1 (the default) never.
extern long node_allocation_failure_after;

// One entry of an operator table: the text (null ends a table or level) and
// the prototype the parser clones.
struct OperatorEntry {
  const char* text = nullptr;
  ExprNode* prototype = nullptr;
};

// The prefix operator table and the infix levels, loosest level first. The
// first level whose first entry has a null text is where the prefix operators
// take over.
struct OperatorTables {
  static constexpr int kPrefixRoom = 30;
  static constexpr int kLevelRoom = 30;
  static constexpr int kLevelEntries = 5;

  OperatorTables();
  ~OperatorTables();
  OperatorTables(const OperatorTables&) = delete;
  OperatorTables& operator=(const OperatorTables&) = delete;

  OperatorEntry prefix[kPrefixRoom];
  OperatorEntry levels[kLevelRoom][kLevelEntries];
  int16_t prefix_count = 0;
  int16_t current_level = 0;
  int16_t level_count = 0;

 private:
  void add_prefix(const char* text, PrefixFunction fn);
  void add_infix(const char* text, InfixFunction fn);
  void start_level(const char* text, InfixFunction fn);
  void end_level();
};

extern const OperatorTables operator_tables;

// Passes (code, text) to the installed error handler, ignoring its result.
void report_to_handler(ErrorCode code, const char* text);

}  // namespace express
