// Read, save, read: the same document, for every example and for generated charts
// of every kind (values that "%f" would round away, formulas, markers, titles in
// UTF-8, every layout and switch).
#include "document/round_trip.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "shell/startup.h"

namespace {

std::string examples_dir() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/src/")) + "/examples";
}

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    set_reader_warnings(false);  // generated cells that are no numbers are meant
    char tmpl[] = "/tmp/zembra-round-trip-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    reset_program_state();
  }
  std::string dir;
};

// A generated chart description that the reader takes without error.
class ChartMaker {
 public:
  explicit ChartMaker(unsigned seed) : random_(seed) {}

  std::string make() {
    std::ostringstream out;
    out << "PARMS:"
        << "VSL"[pick(3)] << "\n";
    const int columns = 2 + pick(5);  // the default XY pair needs two
    const bool parse = pick(3) == 0;
    if (pick(2)) out << "TITLE:" << title() << "\n";
    if (pick(3)) out << "TITLE:" << title() << "\n";
    if (pick(2)) out << "TITLEC:" << title() << "\n";
    if (pick(2)) out << "TITLEV:" << title() << "\n";
    out << "TITLEG:" << title() << "\n";
    for (int c = 0; c < columns; ++c) out << "TITLEG:" << title() << "\n";
    if (parse && pick(2)) out << "PARSE\n";
    const int rows = pick(25);
    const int parse_at = parse ? pick(rows + 1) : -1;
    for (int r = 0; r < rows; ++r) {
      if (r == parse_at) out << "PARSE\n";
      const bool formulas = parse_at >= 0 && r >= parse_at;
      const int cells = 1 + pick(columns);
      for (int c = 0; c < cells; ++c) {
        if (c > 0) out << ",";
        out << (formulas ? formula() : number());
      }
      if (pick(2)) out << ":" << title();
      out << "\n";
    }
    for (const char* range : {"MINX", "MAXX", "XINC", "MINY", "MAXY", "YINC"}) {
      if (pick(3) == 0) out << range << ":" << number_text() << "\n";
    }
    switch (pick(3)) {
      case 0:
        out << "DATATYPE:" << (const char*[]){"GRC", "GCR", "GR", "GC"}[pick(4)] << "\n";
        break;
      case 1:
        for (int i = pick(3); i >= 0; --i) {
          out << "DATATYPE:XY" << 1 + pick(columns) << "," << 1 + pick(columns) << ","
              << (pick(2) ? "-1" : std::to_string(1 + pick(columns))) << "\n";
        }
        break;
      default:
        break;
    }
    // Pairs entered, then another layout chosen: both are kept.
    if (pick(4) == 0) {
      out << "DATATYPE:XY" << 1 + pick(columns) << "," << 1 + pick(columns) << ",-1\n";
      out << "DATATYPE:" << (const char*[]){"GRC", "GCR", "GR", "GC"}[pick(4)] << "\n";
    }
    for (int i = pick(3); i > 0; --i) {
      out << "TITLEF:" << number_text() << "," << number_text() << "," << 90 * pick(4) << ","
          << title() << "\n";
    }
    for (const char* name :
         {"XAXIS", "YAXIS", "XTICKS", "YTICKS", "XSCALE", "YSCALE", "MEAN", "XONY", "YONX", "KEY",
          "MAINTITLE", "MAINXTITLE", "XTITLES", "YTITLE", "FLOATTITLES", "THREED"}) {
      if (pick(3) == 0) out << name << ":" << (pick(2) ? "ON" : "off") << "\n";
    }
    if (pick(2)) out << "KEYPOS:" << pick(6) << "\n";
    if (pick(2)) out << "SHADE:" << pick(11) << "\n";
    return out.str();
  }

 private:
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  std::string title() {
    static const char* const words[] = {"Sales", "Zürich", "°C",  "€ 100", "  lead",  "trail  ",
                                        "%s %d", "Q1",     "a,b", "x:y",   "Ünïcödé", "\xe9t\xe9"};
    return words[pick(12)];
  }

  std::string number_text() {
    static const char* const numbers[] = {"1",      "-2.5",      "0.1",   "1e-9",      "3e38",
                                          "-0.0",   "1.2345678", "7e-45", "123456789", "0.000001",
                                          "2.5e-7", "-1e30",     "42"};
    return numbers[pick(13)];
  }

  std::string number() {
    switch (pick(8)) {
      case 0:
        return "";
      case 1:
        return "OMIT";
      case 2:
        return number_text() + " " + "+-*/"[pick(4)] + " " + number_text();
      default:
        return number_text();
    }
  }

  std::string formula() {
    static const char* const formulas[] = {"2*3",  " LOG 100 ",  "pn 1.96", "(1+2)/3", "",
                                           "OMIT", "1.96 PT 10", "3 > 2",   "0.1+0.2", "LFACT 5"};
    return formulas[pick(10)];
  }

  std::mt19937 random_;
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
    reset_document();
    EXPECT_EQ(
        round_trip_difference(text.str(), dir + "/saved.txt", 1.0f, nullptr, dir + "/" + name), "")
        << name;
    ++examples;
  }
  closedir(d);
  EXPECT_GE(examples, 10);
}

TEST_F(RoundTrip, GeneratedChartsReadBackTheSame) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    const std::string chart = ChartMaker(seed).make();
    reset_document();
    const float automatic = seed % 2 ? 0.1f : 1e-9f;
    EXPECT_EQ(round_trip_difference(chart, dir + "/saved.txt", automatic), "")
        << "seed " << seed << ":\n"
        << chart;
  }
}
