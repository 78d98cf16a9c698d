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

// Titles of every kind holding control characters (carriage returns above all: one or
// several ending the line, the last line without a newline, one at the cut of an
// 80-character title) read back the same once saved, and a second save writes the
// same bytes as the first.
TEST_F(RoundTrip, TitlesWithControlCharactersReadBackTheSame) {
  const std::string long_title = std::string(79, 'x') + "\r\ry";
  std::vector<std::string> texts;
  for (int c = 1; c < 32; ++c) {
    if (c == '\n') continue;
    const std::string ch(1, static_cast<char>(c));
    texts.push_back("Sa" + ch + "les" + ch + ch);
  }
  for (const char* t : {"Sales\r", "\rSales\r\r\r", "Sales\t\r"}) texts.push_back(t);
  texts.push_back(long_title);
  auto read_file = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  for (const std::string& t : texts) {
    for (const char* end : {"\n", ""}) {
      for (const std::string& line :
           {"TITLE:" + t, "TITLEC:" + t, "TITLEV:" + t, "TITLEG:" + t, "TITLEF:1,2,0," + t}) {
        // The row title of the last line, with or without its newline, as well.
        const std::string chart = line + "\nTITLEG:\nTITLEG:A\n1:" + t + end;
        const std::string first = dir + "/first.txt", second = dir + "/second.txt";
        EXPECT_EQ(round_trip_difference(chart, first, 1.0f, nullptr, quiet), "") << chart;
        EXPECT_EQ(round_trip_difference(read_file(first), second, 1.0f, nullptr, quiet), "");
        EXPECT_EQ(read_file(first), read_file(second)) << chart;
      }
    }
  }
}
