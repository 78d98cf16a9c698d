#include "platform/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SafeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zembra-safe-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    set_save_fault_for_testing(SaveFault::none);
    fs::remove_all(dir);
  }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename());
    return out;
  }
  int save(const fs::path& target, const std::string& text) {
    return write_file_safely(target.c_str(),
                             [&](std::FILE* f) { return std::fputs(text.c_str(), f) >= 0; });
  }
  fs::path dir;
};

TEST_F(SafeFile, ReplacesTheFileKeepingItsPermissions) {
  const fs::path file = dir / "a.txt";
  std::ofstream(file) << "old";
  ASSERT_EQ(chmod(file.c_str(), 0604), 0);
  EXPECT_EQ(save(file, "new"), 0);
  EXPECT_EQ(slurp(file), "new");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(names(), std::set<std::string>{"a.txt"});
}

TEST_F(SafeFile, ANewFileGetsTheUmaskPermissions) {
  const mode_t old_mask = umask(027);
  const int result = save(dir / "new.txt", "x");
  umask(old_mask);
  ASSERT_EQ(result, 0);
  struct stat st;
  ASSERT_EQ(stat((dir / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A link (here a chain of two, the last one relative) stays a link; the file it
// names gets the new bytes, and the temporary file is made beside that file.
TEST_F(SafeFile, ALinkIsKeptAndItsTargetReplaced) {
  fs::create_directory(dir / "real");
  std::ofstream(dir / "real" / "chart.txt") << "old";
  fs::create_symlink("real/chart.txt", dir / "inner");
  fs::create_symlink(dir / "inner", dir / "outer");
  EXPECT_EQ(save(dir / "outer", "new"), 0);
  EXPECT_TRUE(fs::is_symlink(dir / "outer"));
  EXPECT_TRUE(fs::is_symlink(dir / "inner"));
  EXPECT_EQ(slurp(dir / "real" / "chart.txt"), "new");
  EXPECT_EQ(names(), (std::set<std::string>{"real", "inner", "outer"}));
  // A link to a file not yet there creates that file.
  fs::create_symlink("real/later.txt", dir / "dangling");
  EXPECT_EQ(save(dir / "dangling", "made"), 0);
  EXPECT_EQ(slurp(dir / "real" / "later.txt"), "made");
  // A loop of links is an error, not a hang.
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  EXPECT_EQ(save(dir / "loop1", "x"), ELOOP);
}

// Whatever step fails, the earlier file stays byte for byte and no temporary remains;
// the caller is told why.
TEST_F(SafeFile, AFailureLeavesTheEarlierFileAndSaysWhy) {
  const fs::path file = dir / "keep.txt";
  std::ofstream(file) << "earlier";
  const struct {
    SaveFault fault;
    int error;
  } cases[] = {{SaveFault::create, EACCES},
               {SaveFault::write, ENOSPC},
               {SaveFault::sync, EIO},
               {SaveFault::rename, EXDEV}};
  for (const auto& c : cases) {
    set_save_fault_for_testing(c.fault);
    EXPECT_EQ(save(file, "new"), c.error) << static_cast<int>(c.fault);
    EXPECT_EQ(slurp(file), "earlier");
    EXPECT_EQ(names(), std::set<std::string>{"keep.txt"});
  }
  set_save_fault_for_testing(SaveFault::none);
  EXPECT_EQ(write_file_safely(file.c_str(), [](std::FILE*) { return false; }), EIO);
  // A fill that ends in an exception (memory running out on the way) passes it on.
  EXPECT_THROW(write_file_safely(file.c_str(),
                                 [](std::FILE* f) -> bool {
                                   std::fputs("half", f);
                                   throw std::bad_alloc();
                                 }),
               std::bad_alloc);
  EXPECT_EQ(save(dir / "missing" / "x.txt", "x"), ENOENT);
  EXPECT_EQ(save(dir, "x"), EISDIR);
  EXPECT_EQ(slurp(file), "earlier");
  EXPECT_EQ(names(), std::set<std::string>{"keep.txt"});
}

}  // namespace
