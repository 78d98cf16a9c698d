// express: the expression evaluator of data cells. Turns an expression text into a
// tree of nodes (operators cloned from program-wide prototype tables) and evaluates
// it to a double. Errors are reported through one replaceable program-wide handler.
// Depends on nothing but the standard library and the statistical functions.
#pragma once

#include <cstdint>
#include <functional>

namespace express {

// Error codes passed to the error handler.
enum class ErrorCode : int16_t {
  syntax = 0,         // "syntax error -"
  missing_paren = 1,  // "missing )"
  blank = 2,          // "blank line"
  math = 3,           // "mathematical error in"
  no_memory = 9,      // "no memory for a number": a constant node could not be made
};

// The message of an error code ("syntax error -", ...); a fixed text for code 9.
const char* error_message(ErrorCode code);

// Receives (code, text); its result is ignored. May carry its own context (the chart
// reader installs one bound to the file it reads).
using ErrorHandler = std::function<int(ErrorCode code, const char* text)>;

// Installs the handler used by every later report; null restores the default one,
// which prints "Error: %s %s\n" on standard output. The handler is process-wide on
// purpose: reports come from deep inside parsing and evaluation (a node's arithmetic),
// where no caller's context reaches.
void set_error_handler(ErrorHandler handler);

class ExprNode;

// Parses expression texts; owns the tree of the last successful parse.
class ExpressionParser {
 public:
  ExpressionParser();
  virtual ~ExpressionParser();

  // Upper-cases `text` in place and parses it. 0 (after a report) when the text has
  // no first token, leaving the old tree; otherwise 1, even when reports were made.
  // Nesting of parentheses and prefix operators deeper than 200, or more than 5000
  // operators, is reported once as a syntax error and the rest of the text is
  // skipped, so no text can exhaust the stack.
  int parse(char* text);

  // Value of the current tree; 0 when there is none.
  double evaluate() const;

  // Destroys the current tree (root becomes null).
  void release_tree();

  // Releases the tree; bit 0 of flags is accepted for symmetry with nodes (the parser
  // itself is freed by its owner).
  void destroy(int flags);

  ExprNode* root = nullptr;

 protected:
  // The two overridable operations: make a non-parenthesised primary into `slot`,
  // and scan one token from `pos` into token_text. Both return the new position.
  virtual const char* read_number(ExprNode** slot, const char* pos);
  virtual const char* next_token(const char* pos);

  char token_text[22] = {};

 private:
  friend struct ParserAccess;
  // Reports `why` as a syntax error and gives up the rest of the text: no more
  // descending, no more reports from this parse.
  const char* abandon(const char* pos, const char* why);
  ExprNode* make_operator(const ExprNode* prototype);

  bool abandoned_ = false;
  int operators_made_ = 0;

  const char* parse_level(int level, ExprNode** slot, const char* pos, int depth);
  const char* parse_prefix(ExprNode** slot, const char* pos, int depth);
  const char* parse_primary(ExprNode** slot, const char* pos, int depth);
};

}  // namespace express
