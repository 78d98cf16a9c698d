// Batch runs that draw whole charts and look at the saved pictures.
#include <gtest/gtest.h>

#include "cli_support.h"

namespace {

constexpr size_t MSP_SIZE = 31352;

// Copies a fixture into a fresh directory as chart.txt (with settings lines added at
// its end, where they override the file's own) and draws it into out.msp.
struct BatchRun {
  RunResult result;
  MspPicture picture;
};

BatchRun draw_fixture(const std::string& name, const std::string& extra_lines = "") {
  std::string dir = make_temp_dir();
  write_file(dir + "/chart.txt", read_file(fixture("drawing/" + name)) + extra_lines);
  RunOptions options;
  options.cwd = dir;
  BatchRun run;
  run.result = run_zembra({"chart.txt", "out.msp"}, options);
  if (file_exists(dir + "/out.msp")) run.picture = load_msp(dir + "/out.msp");
  return run;
}

bool any_drawn(const MspPicture& p, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (p.drawn(x, y)) return true;
  return false;
}

TEST(Drawing, RegionBarChart) {
  BatchRun run = draw_fixture("region.txt");
  ASSERT_EQ(run.result.status, 0) << run.result.output << run.result.errors;
  const MspPicture& p = run.picture;
  ASSERT_EQ(p.bytes.size(), MSP_SIZE);
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 348);

  // The first title line starts at (120, 326).
  EXPECT_TRUE(any_drawn(p, 120, 326, 140, 339));
  EXPECT_FALSE(any_drawn(p, 100, 326, 118, 339));

  // The key box outline (513, 196)-(621, 294), empty around its last text row.
  for (int x : {513, 567, 621}) {
    EXPECT_TRUE(p.drawn(x, 196)) << x;
    EXPECT_TRUE(p.drawn(x, 294)) << x;
  }
  for (int y : {196, 245, 294}) {
    EXPECT_TRUE(p.drawn(513, y)) << y;
    EXPECT_TRUE(p.drawn(621, y)) << y;
  }
  EXPECT_FALSE(any_drawn(p, 514, 197, 620, 205));

  // The bars of Q1 stand on the x axis between device x 97 and 322, shared edges at
  // 172 and 247; Q2's start at 398. Nothing stands in the gap between the groups.
  for (int x : {97, 172, 247, 322, 398}) EXPECT_TRUE(p.drawn(x, 60)) << x;
  EXPECT_FALSE(any_drawn(p, 324, 70, 396, 150));
}

TEST(Drawing, ChartTypesAndThreeDGiveDifferentPictures) {
  // The layout is named first so that S and L keep the grouped layout.
  const std::string variants[] = {"",
                                  "DATATYPE:GRC\nPARMS:S\n",
                                  "DATATYPE:GRC\nPARMS:L\n",
                                  "THREED:ON\n",
                                  "DATATYPE:GRC\nPARMS:S\nTHREED:ON\nMEAN:ON\n",
                                  "DATATYPE:GRC\nPARMS:L\nTHREED:ON\n"};
  std::vector<std::vector<uint8_t>> pictures;
  for (const std::string& extra : variants) {
    BatchRun run = draw_fixture("region.txt", extra);
    ASSERT_EQ(run.result.status, 0) << extra << run.result.output;
    ASSERT_EQ(run.picture.bytes.size(), MSP_SIZE) << extra;
    for (const auto& earlier : pictures) EXPECT_NE(run.picture.bytes, earlier) << extra;
    pictures.push_back(run.picture.bytes);
  }
}

// Infinite, NaN and enormous values from cells and expressions, odd shades, 3-D and
// every series line: the program ends normally or with its message, never by a signal
// or a hang.
TEST(Drawing, UnboundedValuesNeverCrashOrHang) {
  for (const char* name : {"unbounded.txt", "parsed.txt"}) {
    for (const char* extra : {"", "THREED:ON\nSHADE:2147483647\n", "PARMS:V\nSHADE:-9\n"}) {
      BatchRun run = draw_fixture(name, extra);
      EXPECT_TRUE(run.result.status == 0 || run.result.status == 1)
          << name << " " << extra << " status " << run.result.status << run.result.errors;
      if (run.result.status == 0) {
        EXPECT_EQ(run.picture.bytes.size(), MSP_SIZE) << name;
      }
    }
  }
}

}  // namespace
