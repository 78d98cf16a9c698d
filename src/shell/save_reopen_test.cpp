// Every chart that reads and completes, saved and read again, completes to the same
// document: the ranges and increments start-up worked out included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "devices/graphics.h"
#include "document/chart_maker_testing.h"
#include "document/document.h"
#include "document/round_trip.h"
#include "platform/errors.h"
#include "shell/startup.h"

namespace {

struct ExitCalled {
  int status;
};

[[noreturn]] void throw_on_exit(int status) {
  throw ExitCalled{status};
}

class SaveReopen : public ::testing::Test {
 protected:
  void SetUp() override {
    set_exit_hook(throw_on_exit);
    char tmpl[] = "/tmp/zembra-save-reopen-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    set_batch_run(false);
    set_exit_hook(nullptr);
  }

  // The differences of one round trip; "refused" when the chart itself does not
  // complete (its ranges), "did not reopen: ..." when the save is what fails.
  std::string round_trip(const std::string& chart) {
    set_batch_run(true);
    ChartSession session;
    EXPECT_TRUE(start_chart_surface(session, SurfaceDevice::ram));
    bool first_read = false;
    testing::internal::CaptureStdout();
    std::string result;
    const CompleteChart complete = [&session](ChartDocument& doc, const RememberedRanges& file) {
      complete_document(session, doc, file);
    };
    try {
      result = round_trip_difference(chart, dir + "/saved.txt", complete, &first_read,
                                     ReaderOptions{.warnings = false});
    } catch (const ExitCalled&) {
      result = first_read ? "did not reopen: " : "refused";
    }
    fg_shutdown();
    error_context.clear();
    const std::string out = testing::internal::GetCapturedStdout();
    if (result == "did not reopen: ") result += out;
    return result;
  }

  std::string dir;
};

TEST_F(SaveReopen, GeneratedCharts) {
  int completed = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    const std::string chart = ChartMaker(seed).make();
    const std::string difference = round_trip(chart);
    if (difference == "refused") continue;
    ++completed;
    EXPECT_EQ(difference, "") << "seed " << seed << ":\n" << chart;
  }
  EXPECT_GT(completed, 100);
}

// The charts whose saves used not to reopen.
TEST_F(SaveReopen, IncrementsLongRowsAndLateRows) {
  const std::string head = "TITLEG:g\nTITLEG:a\n";
  std::string thirds = "TITLEG:g\n";
  for (int i = 0; i < 100; ++i) thirds += "TITLEG:c\n";
  for (int i = 0; i < 100; ++i) thirds += i ? ",1/3" : "1/3";
  thirds += "\n";
  std::string late = head + "PARSE\n";
  for (int i = 0; i < 100; ++i) late += "1+" + std::to_string(i) + "\n";
  late += " :late\n:later\n";
  for (const std::string& chart : {head + "3e38\n", head + "1\nMINY:0\nMAXY:1e-45\n",
                                   head + "1\nMINX:-3e38\nMAXX:3e38\n", thirds, late}) {
    EXPECT_EQ(round_trip(chart), "") << chart;
  }
}

}  // namespace
