// Fuzz target: parse and evaluate one expression with a handler that returns, so
// every report path and the parse that follows it are exercised.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "expr/express.h"

namespace {

int count_reports(express::ErrorCode code, const char* text) {
  // Reports carry a code the message table knows and a real string.
  (void)express::error_message(code);
  volatile size_t length = std::strlen(text);
  (void)length;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  express::set_error_handler(count_reports);
  // The input is split at NUL bytes into several cells parsed by one parser, as the
  // reader does: a failed parse keeps the previous tree alive for the next evaluate.
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  express::ExpressionParser parser;
  for (size_t start = 0; start < text.size();) {
    char* cell = text.data() + start;
    size_t length = std::strlen(cell);
    parser.parse(cell);
    volatile double value = parser.evaluate();
    (void)value;
    // A second evaluation must not change anything in the tree.
    double again = parser.evaluate();
    if (value == value && value != again) __builtin_trap();
    start += length + 1;
  }
  parser.destroy(0);
  return 0;
}
