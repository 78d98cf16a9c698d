#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyboardDecode, EscapeSequencesAreOneKeyWithoutACode) {
  struct Case {
    std::string bytes;
    int key;
    size_t used;
  } cases[] = {
      {"x", 'x', 1},
      {"\x1b[A", 0, 3},     // arrow up: never Escape then "[A"
      {"\x1bOA", 0, 3},     // arrow up in application mode
      {"\x1bOP", 0, 3},     // F1
      {"\x1b[15~", 0, 5},   // F5
      {"\x1b[1;5C", 0, 6},  // Control with an arrow
      {"\x1b[Aq", 0, 3},    // the key after a sequence is left for later
      {"\x1b\x1b", 27, 1},  // Escape twice: one Escape, then the next
      {"\x1b"
       "a",
       0, 2},                          // Alt with a letter: not the letter's command
      {"\x1b[1\x01", 0, 3},            // a broken sequence ends before the stray byte
      {"\x1b_Gi=31;OK\x1b\\", 0, 12},  // a late answer of the terminal: one key
      {"\x1b[?64;4c", 0, 8},
      {"\x1b]11;rgb:0/0/0\x07", 0, 15},
  };
  for (const Case& c : cases) {
    size_t used = 99;
    EXPECT_EQ(keyboard_decode(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                              c.bytes.size(), used),
              c.key)
        << testing::PrintToString(c.bytes);
    EXPECT_EQ(used, c.used) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyboardDecode, UnfinishedSequencesWaitForMoreBytes) {
  for (std::string bytes : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\x1b_Gi=31;OK", "\x1b_G\x1b"}) {
    size_t used = 99;
    EXPECT_EQ(
        keyboard_decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), used),
        -1)
        << testing::PrintToString(bytes);
  }
}

}  // namespace
