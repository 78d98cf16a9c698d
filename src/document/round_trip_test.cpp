// Read, save, read: the same document, for every example and for generated charts
// of every kind (values that "%f" would round away, formulas, markers, titles in
// UTF-8, every layout and switch).
#include "document/round_trip.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/chart_maker_testing.h"
#include "document/document.h"

namespace {

std::string examples_dir() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/src/")) + "/examples";
}

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zembra-round-trip-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string dir;
  // Generated cells that are no numbers are meant: no warnings about them.
  static constexpr ReaderOptions quiet{.warnings = false};
};

}  // namespace

TEST_F(RoundTrip, EveryExampleReadsBackTheSame) {
  DIR* d = opendir(examples_dir().c_str());
  ASSERT_NE(d, nullptr) << examples_dir();
  int examples = 0;
  std::vector<std::string> charts;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 4) continue;
    const std::string ending = name.substr(name.size() - 4);
    // The data files examples name are read from beside the chart, here as there.
    if (ending == ".csv" || ending == ".tsv") {
      std::ifstream in(examples_dir() + "/" + name, std::ios::binary);
      std::ofstream(dir + "/" + name, std::ios::binary) << in.rdbuf();
    }
    if (ending == ".txt") charts.push_back(name);
  }
  for (const std::string& name : charts) {
    std::ifstream in(examples_dir() + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(round_trip_difference(text.str(), dir + "/saved.txt", 1.0f, nullptr, quiet,
                                    dir + "/" + name),
              "")
        << name;
    ++examples;
  }
  closedir(d);
  EXPECT_GE(examples, 10);
}

TEST_F(RoundTrip, GeneratedChartsReadBackTheSame) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    const std::string chart = ChartMaker(seed).make();
    const float automatic = seed % 2 ? 0.1f : 1e-9f;
    EXPECT_EQ(round_trip_difference(chart, dir + "/saved.txt", automatic, nullptr, quiet), "")
        << "seed " << seed << ":\n"
        << chart;
  }
}
