// File names in a keystroke script are used whole, up to the system's path limit; a
// script line longer than a prompt takes is refused with a message, never cut and
// used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "cli_support.h"

namespace {

constexpr size_t kMspSize = 32 + 348 * 90;  // a 720 x 348 MSP picture

// A path of exactly `length` characters inside `dir` (given relative to it),
// ending in `extension`, in folders of at most 200 characters a piece.
std::string path_of_length(const std::string& dir, size_t length, const std::string& extension) {
  std::string path;
  while (path.size() + 200 + extension.size() < length) {
    path += std::string(199, 'd') + "/";
    mkdir((dir + "/" + path).c_str(), 0755);
  }
  return path + std::string(length - path.size() - extension.size(), 'n') + extension;
}

// The bytes of the file at `path` relative to `dir` (which, with `dir` before it, may be
// longer than the system takes).
std::string read_relative(const std::string& dir, const std::string& path) {
  const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  const int fd = openat(folder, path.c_str(), O_RDONLY);
  close(folder);
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  if (fd >= 0) close(fd);
  return bytes;
}

// Every file under `dir`, by its path relative to it (but the run's own captures of
// its standard streams).
std::set<std::string> files_under(const std::string& dir) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(dir).string());
  for (const char* captured : {".stdin", ".stdout", ".stderr"}) files.erase(captured);
  return files;
}

// The picture and the chart text saved under names of 49 to 4095 characters that
// differ only in their last three letters (cut at 50, the longer ones would write one
// file over the other): each saved whole under its own name, no other file made.
TEST(LongNames, ScriptFileNamesAreUsedWholeUpToThePathLimit) {
  for (size_t length : {49, 50, 51, 54, 300, PATH_MAX - 1}) {
    const std::string dir = sales_chart_dir();
    const std::string picture = path_of_length(dir, length, ".msp");
    const std::string text = path_of_length(dir, length, ".txt");
    ASSERT_EQ(picture.size(), length);
    write_file(dir + "/keys.txt", "F1\n" + picture + "\n2\n" + text + "\n\nQ\n");
    const RunResult r = run_in(dir, {"chart.txt", "keys.txt"});
    EXPECT_EQ(r.status, 0) << length << r.errors;
    EXPECT_EQ(r.errors, "") << length;
    EXPECT_EQ(read_relative(dir, picture).size(), kMspSize) << length;
    EXPECT_EQ(read_relative(dir, text).rfind("PARMS:V\nTITLE:Sales by region\n", 0), 0u) << length;
    EXPECT_EQ(files_under(dir), (std::set<std::string>{"chart.txt", "keys.txt", picture, text}))
        << length;
  }
}

// Each refused prompt counts as cancelled; its message takes the next key (x), whose
// line's Enter closes the menu; the run goes on and saves as asked afterwards.
TEST(LongNames, AScriptLineLongerThanThePromptTakesIsRefused) {
  struct Case {
    const char* what;
    std::string keys;
    std::string message;
  } cases[] = {
      {"a file name beyond the path limit", "F2\n" + std::string(PATH_MAX - 4, 'n') + ".txt\n",
       "Keystroke script line longer than " + std::to_string(PATH_MAX - 1) +
           " characters: not used"},
      {"a line beyond what a prompt is handed whole", "F1\n" + std::string(100000, 'n') + ".msp\n",
       "Keystroke script line longer than " + std::to_string(PATH_MAX - 1) +
           " characters: not used"},
      {"a key position of four digits where three are taken", "K2\n1234\n",
       "Keystroke script line longer than 3 characters: not used"},
  };
  for (const Case& c : cases) {
    const std::string dir = sales_chart_dir();
    write_file(dir + "/keys.txt", c.keys + "x\nF2\nsaved.txt\n\nQ\n");
    const RunResult r = run_in(dir, {"chart.txt", "keys.txt"});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.errors, c.message + "\n") << c.what;
    // Nothing saved under a cut name; the key position as it was.
    EXPECT_EQ(files_under(dir), (std::set<std::string>{"chart.txt", "keys.txt", "saved.txt"}))
        << c.what;
    EXPECT_NE(read_file(dir + "/saved.txt").find("\nKEYPOS:2\n"), std::string::npos) << c.what;
  }
}

}  // namespace
