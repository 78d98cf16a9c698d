// File names in a keystroke script are used whole, up to the system's path limit; a
// script line longer than a prompt takes is refused with a message, never cut and
// used.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>

#include <string>

#include "cli_support.h"

namespace {

// A path of exactly `length` characters inside `dir`, ending in `extension`, in
// folders of at most 200 characters a piece.
std::string path_of_length(const std::string& dir, size_t length, const std::string& extension) {
  std::string path = dir;
  while (path.size() + 1 + 200 + extension.size() < length) {
    path += "/" + std::string(199, 'd');
    mkdir(path.c_str(), 0755);
  }
  path += "/";
  path += std::string(length - path.size() - extension.size(), 'n') + extension;
  return path;
}

TEST(LongNames, ScriptFileNamesAreUsedWholeUpToThePathLimit) {
  const std::string dir = sales_chart_dir();
  for (size_t length : {49, 50, 51, 300, PATH_MAX - 1}) {
    // The picture and the chart text, whose names differ only in their last letters.
    const std::string picture = path_of_length(dir, length, ".msp");
    const std::string text = path_of_length(dir, length, ".txt");
    write_file(dir + "/keys.txt", "F1\n" + picture + "\n2\n" + text + "\n\nQ\n");
    const RunResult r = run_in(dir, {"chart.txt", "keys.txt"});
    EXPECT_EQ(r.status, 0) << length << r.errors;
    EXPECT_EQ(r.errors, "") << length;
    EXPECT_EQ(read_file(picture).size(), 32u + 348 * 90) << length;
    EXPECT_EQ(read_file(text).rfind("PARMS:V\n", 0), 0u) << length;
  }
}

TEST(LongNames, AScriptLineLongerThanThePromptTakesIsRefused) {
  // Each refused prompt counts as cancelled; its message takes the next key (x), whose
  // line's Enter closes the menu.
  struct Case {
    const char* what;
    std::string keys;
    std::string message;
  } cases[] = {
      {"a file name beyond the path limit", "F2\n" + std::string(PATH_MAX, 'n') + ".txt\n",
       "Keystroke script line longer than " + std::to_string(PATH_MAX - 1) +
           " characters: not used"},
      {"a key position of five digits where three are taken", "K2\n12345\n",
       "Keystroke script line longer than 3 characters: not used"},
  };
  for (const Case& c : cases) {
    const std::string dir = sales_chart_dir();
    write_file(dir + "/keys.txt", c.keys + "x\nF2\nsaved.txt\n\nQ\n");
    const RunResult r = run_in(dir, {"chart.txt", "keys.txt"});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.errors, c.message + "\n") << c.what;
    // Nothing was saved under a cut name, and the key position is as it was.
    EXPECT_NE(read_file(dir + "/saved.txt").find("\nKEYPOS:2\n"), std::string::npos) << c.what;
    EXPECT_FALSE(file_exists(dir + "/" + std::string(PATH_MAX - 1, 'n'))) << c.what;
  }
}

}  // namespace
