// Saves as a user makes them: a chart saved as text from the files menu reopens, and
// the pictures of the chart and of its save are the same.
#include <gtest/gtest.h>

#include <string>

#include "cli_support.h"

namespace {

const char* const kHead = "TITLEG:g\nTITLEG:a\n";

// Runs `zembra chart.txt keys.txt` with `keys` before a save as out.txt, then a
// batch run of out.txt; the directory is returned.
std::string save_and_reopen(const std::string& chart, const std::string& keys, RunResult& save_run,
                            RunResult& reopen) {
  std::string dir = make_temp_dir();
  write_file(dir + "/chart.txt", chart);
  write_file(dir + "/keys.txt", keys + "F2\nout.txt\n\nQ\n");
  save_run = run_in(dir, {"chart.txt", "keys.txt"});
  reopen = run_in(dir, {"out.txt", "out.msp"});
  return dir;
}

TEST(Saves, EverySavedChartReopens) {
  std::string thirds = "TITLEG:g\n";
  for (int i = 0; i < 100; ++i) thirds += "TITLEG:c\n";
  for (int i = 0; i < 100; ++i) thirds += i ? ",1/3" : "1/3";
  thirds += "\n";
  // 0.33333334 would make the line too long: six decimals, as the format has them.
  std::string saved_thirds = "0.333333";
  for (int i = 1; i < 100; ++i) saved_thirds += ",0.333333";
  std::string late = std::string(kHead) + "PARSE\n";
  for (int i = 0; i < 100; ++i) late += std::to_string(i) + "\n";
  late += " :late\n";
  struct Case {
    const char* what;
    std::string chart, keys;
    std::string saved_line;  // a line the save holds
  } cases[] = {
      {"a cell near the float limit", std::string(kHead) + "3e38\n", "",
       "YINC:99999996802856924650656260769173209088.000000"},
      {"a range near the smallest float", std::string(kHead) + "1\nMINY:0\nMAXY:1e-45\n", "",
       "YINC:1e-45"},
      {"a row of a hundred thirds", thirds, "", saved_thirds},
      {"a floating title of blanks", std::string(kHead) + "1\n", "t67\n   \n0.5,0.3\n^\n\n\n",
       "TITLEG:a"},
      {"row 101 of a PARSE chart, without its title", late, "", " :"},
  };
  for (const Case& c : cases) {
    RunResult save, reopen;
    const std::string dir = save_and_reopen(c.chart, c.keys, save, reopen);
    EXPECT_EQ(save.status, 0) << c.what << save.output;
    const std::string saved = read_file(dir + "/out.txt");
    EXPECT_NE(("\n" + saved).find("\n" + c.saved_line + "\n"), std::string::npos) << c.what << "\n"
                                                                                  << saved;
    EXPECT_EQ(reopen.status, 0) << c.what;
    EXPECT_EQ(reopen.output, "") << c.what;
    EXPECT_EQ(reopen.errors, "") << c.what;
    // Saved again from the reopened chart: the same text.
    RunResult again_save, again_reopen;
    const std::string again = save_and_reopen(saved, "", again_save, again_reopen);
    EXPECT_EQ(read_file(again + "/out.txt"), saved) << c.what;
  }
}

}  // namespace
