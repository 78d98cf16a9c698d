// Parse + evaluate cost of typical expression cells, one parser reused as the
// chart reader does.
#include <benchmark/benchmark.h>

#include <cstring>

#include "expr/express.h"

namespace {

// Swallows every report so that no printing enters the timed loop.
int ignore_report(express::ErrorCode, const char*) {
  return 1;
}

// One parser serves every iteration; each parse releases the previous tree before it builds the
// next.
void parse_and_evaluate(benchmark::State& state, const char* cell) {
  express::set_error_handler(ignore_report);
  express::ExpressionParser parser;
  // 128 bytes hold each captured cell together with its NUL.
  char buffer[128];
  const size_t length = std::strlen(cell) + 1;
  for (auto _ : state) {
    std::memcpy(buffer, cell, length);  // parse upper-cases in place
    parser.parse(buffer);
    benchmark::DoNotOptimize(parser.evaluate());
  }
  // Frees the last tree and restores the default handler for later benchmarks.
  parser.destroy(0);
  express::set_error_handler(nullptr);
}

BENCHMARK_CAPTURE(parse_and_evaluate, product, "2*3");
BENCHMARK_CAPTURE(parse_and_evaluate, sum_product, "12.5 + 3 * 4");
BENCHMARK_CAPTURE(parse_and_evaluate, chi_square, "3.84 PX 1");
BENCHMARK_CAPTURE(parse_and_evaluate, mixed, "(1+2)*(3-4)/5 MOD 7");
BENCHMARK_CAPTURE(parse_and_evaluate, exponent_literal, "1.5E3 / 2");
BENCHMARK_CAPTURE(parse_and_evaluate, lower_case_functions, "log(100) + ln 2 * pn 1.96");

}  // namespace
