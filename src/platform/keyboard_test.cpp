#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/key_test_support.h"

namespace {

TEST(KeyboardDecode, EscapeSequencesAreOneKeyWithoutACode) {
  struct Case {
    std::string bytes;
    Key key;
    size_t used;
  } cases[] = {
      {"x", Key::character('x'), 1},
      {"\x1b[A", Key::without_code(), 3},     // arrow up: never Escape then "[A"
      {"\x1bOA", Key::without_code(), 3},     // arrow up in application mode
      {"\x1bOP", Key::without_code(), 3},     // F1
      {"\x1b[15~", Key::without_code(), 5},   // F5
      {"\x1b[1;5C", Key::without_code(), 6},  // Control with an arrow
      {"\x1b[Aq", Key::without_code(), 3},    // the key after a sequence is left for later
      {"\x1b\x1b", Key::escape(), 1},         // Escape twice: one Escape, then the next
      {"\x1b"
       "a",
       Key::without_code(), 2},                          // Alt with a letter: not its command
      {"\x1b[1\x01", Key::without_code(), 3},            // a broken sequence ends before it
      {"\x1b_Gi=31;OK\x1b\\", Key::without_code(), 12},  // a late answer of the terminal
      {"\x1b[?64;4c", Key::without_code(), 8},
      {"\x1b]11;rgb:0/0/0\x07", Key::without_code(), 15},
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
        Key())
        << testing::PrintToString(bytes);
  }
}

}  // namespace
