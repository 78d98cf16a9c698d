/*
 * Checks that catch_fatal_errors turns report_error, fatal_error and std::bad_alloc into returned
 * values with nothing printed on standard output, runs the destructors of the interrupted work,
 * clears error_context and leaves no catch depth behind. It also checks that work which returns
 * normally runs once and gives no error.
 */
#include "platform/caught_errors.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "platform/errors.h"

namespace {

TEST(CaughtErrors, ErrorOperationsHandTheirMessageAndPlaceBack) {
  testing::internal::CaptureStdout();
  bool unwound = false;
  // Its destructor sets the flag, showing that the lambda's locals are destroyed when report_error
  // throws out of it.
  struct Unwind {
    bool& flag;
    ~Unwind() { flag = true; }
  };
  const auto report = catch_fatal_errors([&] {
    Unwind unwind{unwound};
    error_context = "at line 3 of chart.txt";
    report_error("Too many values in a row");
  });
  const auto fatal = catch_fatal_errors([] { fatal_error("Could not open file a.txt"); });
  const auto memory = catch_fatal_errors([] { throw std::bad_alloc(); });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(report && fatal && memory);
  EXPECT_EQ(report->message, "Too many values in a row");
  EXPECT_EQ(report->context, "at line 3 of chart.txt");
  EXPECT_TRUE(unwound);
  EXPECT_EQ(fatal->message, "Could not open file a.txt");
  // Empty because the first call cleared error_context on its way out.
  EXPECT_EQ(fatal->context, "");
  EXPECT_EQ(memory->message, "Out of memory (malloc failed)");
  EXPECT_EQ(error_context, "");
  EXPECT_FALSE(catching_fatal_errors());
}

TEST(CaughtErrors, WorkThatEndsWellGivesNoError) {
  int runs = 0;
  EXPECT_FALSE(catch_fatal_errors([&] { ++runs; }));
  EXPECT_EQ(runs, 1);
}

}  // namespace
