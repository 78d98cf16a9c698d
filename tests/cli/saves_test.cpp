// Saves as a user makes them: a chart saved as text from the files menu reopens; a
// save over something that is not a plain file of ours writes into it and never
// replaces it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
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

struct stat stat_of(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

const size_t kMspSize = 32 + 348 * 90;

// Devices and FIFOs are written into, never replaced by a plain file; a FIFO nobody
// reads is refused at once instead of waiting for a reader.
TEST(Saves, DevicesAndFifosAreWrittenIntoNotReplaced) {
  std::string dir = sales_chart_dir();
  ASSERT_EQ(mkfifo((dir + "/read.msp").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((dir + "/unread.msp").c_str(), 0644), 0);
  // The reading end is open before the run starts and read after it ends (the picture
  // fits in the pipe's buffer).
  const int reader = open((dir + "/read.msp").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Picture names of devices: links to them.
  ASSERT_EQ(symlink("/dev/null", (dir + "/null.msp").c_str()), 0);
  ASSERT_EQ(symlink("/dev/full", (dir + "/full.png").c_str()), 0);
  struct Case {
    std::string name;
    int status;
    std::string errors;
    std::string file;  // what the name stands for
  } cases[] = {
      {"null.msp", 0, "", "/dev/null"},
      {"full.png", 1, "Error writing full.png: No space left on device\n", "/dev/full"},
      {"read.msp", 0, "", "read.msp"},
      {"unread.msp", 1, "Error writing unread.msp: No such device or address\n", "unread.msp"},
  };
  for (const Case& c : cases) {
    RunResult r = run_in(dir, {"chart.txt", c.name});
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.output, "") << c.name;
    EXPECT_EQ(r.errors, c.errors) << c.name;
    const bool device = c.file[0] == '/';
    const struct stat st = stat_of(device ? c.file : dir + "/" + c.file);
    EXPECT_TRUE(device ? S_ISCHR(st.st_mode) : S_ISFIFO(st.st_mode)) << c.name;
  }
  // /dev/null typed at the files menu's picture prompt.
  write_file(dir + "/keys.txt", "F1\n/dev/null\n\nQ\n");
  RunResult r = run_in(dir, {"chart.txt", "keys.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_TRUE(S_ISCHR(stat_of("/dev/null").st_mode));
  std::string received;
  char block[4096];
  for (ssize_t n; (n = read(reader, block, sizeof block)) > 0;) received.append(block, n);
  close(reader);
  EXPECT_EQ(received.size(), kMspSize);
  EXPECT_EQ(received.substr(0, 4), "DanM");
}

// A file with a second hard link stays one file under both names.
TEST(Saves, ASecondHardLinkSeesTheSave) {
  std::string dir = sales_chart_dir();
  write_file(dir + "/out.msp", "old");
  ASSERT_EQ(link((dir + "/out.msp").c_str(), (dir + "/copy.msp").c_str()), 0);
  write_file(dir + "/keys.txt", "F2\nchart.txt\n\nQ\n");
  ASSERT_EQ(link((dir + "/chart.txt").c_str(), (dir + "/chart-link.txt").c_str()), 0);
  RunResult r = run_in(dir, {"chart.txt", "out.msp"});
  EXPECT_EQ(r.status, 0) << r.errors;
  r = run_in(dir, {"chart.txt", "keys.txt"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(read_file(dir + "/copy.msp").size(), kMspSize);
  EXPECT_EQ(stat_of(dir + "/out.msp").st_ino, stat_of(dir + "/copy.msp").st_ino);
  EXPECT_EQ(stat_of(dir + "/out.msp").st_nlink, 2u);
  EXPECT_EQ(read_file(dir + "/chart-link.txt").rfind("PARMS:V\nTITLE:Sales by region\n", 0), 0u);
  EXPECT_EQ(stat_of(dir + "/chart.txt").st_ino, stat_of(dir + "/chart-link.txt").st_ino);
}

// Another user's file keeps its owner, group and mode: root replaces it as that
// user's; a user who may write it but not replace it (not theirs, or in a folder they
// may not write to) writes it in place.
TEST(Saves, AnotherUsersFileAndAFolderTheUserCannotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of two users";
  std::string dir = sales_chart_dir();
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  ASSERT_EQ(chmod((dir + "/chart.txt").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir + "/locked").c_str(), 0755), 0);
  struct Case {
    std::string name;
    uid_t owner;
    mode_t mode;
    bool as_nobody;
  } cases[] = {
      {"nobodys.msp", 65534, 0640, false},  // root saves a file of nobody's
      {"roots.msp", 0, 0666, true},         // nobody saves a file of root's
      {"locked/open.msp", 0, 0666, true},   // in a folder nobody may not write to
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    write_file(path, "old");
    ASSERT_EQ(chown(path.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    RunOptions o;
    o.cwd = dir;
    o.as_nobody = c.as_nobody;
    RunResult r = run_zembra({"chart.txt", c.name}, o);
    if (r.status == RUN_AS_NOBODY_IMPOSSIBLE) GTEST_SKIP() << "nobody cannot run the program here";
    EXPECT_EQ(r.status, 0) << c.name << r.errors;
    const struct stat st = stat_of(path);
    EXPECT_EQ(st.st_uid, c.owner) << c.name;
    EXPECT_EQ(st.st_gid, c.owner) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(read_file(path).size(), kMspSize) << c.name;
  }
  // Nothing else was left in the folders.
  EXPECT_EQ(std::system(("test $(ls -A '" + dir + "/locked' | wc -l) = 1").c_str()), 0);
}

}  // namespace
