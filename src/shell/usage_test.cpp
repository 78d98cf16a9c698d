#include "shell/usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// The text is printed on plain terminals: every line must fit 80 columns and the
// text must end its last line.
TEST(Usage, FitsAnEightyColumnTerminal) {
  const std::string text = USAGE_TEXT;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
  }
}
