/*
 * Exercises FileWatch on a fresh temporary folder with one watched file: each test makes real file
 * changes, then calls take_events and settle_timeout_ms with fixed time points so the expected
 * waits are exact.
 */
#include "platform/file_watch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = FileWatch::Clock;

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

class FileWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zembra-watch-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    write(dir / "chart.txt", "PARMS:V\n");
    ASSERT_TRUE(watch.ok());
    ASSERT_TRUE(watch.watch({(dir / "chart.txt").string()}));
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  FileWatch watch;
};

TEST_F(FileWatchTest, SeesWritesRenamesAndNewFilesUnderTheWatchedNameOnly) {
  const Clock::time_point t0 = Clock::now();
  EXPECT_FALSE(watch.take_events(t0));
  EXPECT_EQ(watch.settle_timeout_ms(t0), -1);

  // Reading the file, and writing others beside it, is no change.
  std::ifstream(dir / "chart.txt").get();
  write(dir / "other.txt", "x");
  EXPECT_FALSE(watch.take_events(t0));

  write(dir / "chart.txt", "PARMS:S\n");
  EXPECT_TRUE(watch.take_events(t0));
  // At t0 nothing has been still yet, so the whole QUIET wait remains; from t0 plus QUIET on it is
  // zero.
  EXPECT_EQ(watch.settle_timeout_ms(t0), FileWatch::QUIET.count());
  EXPECT_EQ(watch.settle_timeout_ms(t0 + FileWatch::QUIET), 0);
  watch.clear_pending();
  EXPECT_EQ(watch.settle_timeout_ms(t0), -1);

  // Writing a temporary file and renaming it over the name, as many editors save, is seen through
  // the folder's watch.
  write(dir / "new.tmp", "PARMS:L\n");
  fs::rename(dir / "new.tmp", dir / "chart.txt");
  EXPECT_TRUE(watch.take_events(t0));
  watch.clear_pending();

  fs::remove(dir / "chart.txt");
  EXPECT_TRUE(watch.take_events(t0));
}

TEST_F(FileWatchTest, AFileStillOpenForWritingIsWaitedFor) {
  const Clock::time_point t0 = Clock::now();
  std::ofstream out(dir / "chart.txt");
  out << "PARMS:" << std::flush;
  EXPECT_TRUE(watch.take_events(t0));
  // The file was changed but not closed, so WRITER_QUIET applies: 1000 ms minus the 40 already
  // passed leaves 960.
  EXPECT_EQ(watch.settle_timeout_ms(t0 + FileWatch::QUIET),
            (FileWatch::WRITER_QUIET - FileWatch::QUIET).count());
  out << "V\n";
  out.close();
  EXPECT_TRUE(watch.take_events(t0));
  EXPECT_EQ(watch.settle_timeout_ms(t0 + FileWatch::QUIET), 0);
}

TEST_F(FileWatchTest, WatchesFollowTheListAndSymbolicLinks) {
  fs::create_directory(dir / "data");
  write(dir / "data" / "real.csv", "1,2\n");
  fs::create_symlink(dir / "data" / "real.csv", dir / "link.csv");
  ASSERT_TRUE(watch.watch({(dir / "link.csv").string()}));
  watch.take_events();  // making the link was a change to it
  const Clock::time_point t0 = Clock::now();
  // The new list replaces the old names, so chart.txt, though in the same watched folder, no
  // longer counts.
  write(dir / "chart.txt", "no longer watched\n");
  EXPECT_FALSE(watch.take_events(t0));
  write(dir / "data" / "real.csv", "3,4\n");
  // Only the link's target is written; this is seen through the data folder's watch that realpath
  // added.
  EXPECT_TRUE(watch.take_events(t0));
  EXPECT_FALSE(watch.watch({(dir / "missing" / "chart.txt").string()}));
}

}  // namespace
