// The key reading of platform/keys, tested here because it needs a device with a
// keyboard (the menu tests' key-queue device) from the layers above platform/.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/menu_test_support.h"

namespace {

using menu_test::KeyQueueDevice;
using menu_test::push_keys;
using menu_test::use_script;

class KeysTest : public menu_test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    device = menu_test::install_key_device();
  }
  KeyQueueDevice* device = nullptr;
};

// The keys a script hands out, in order, up to its end; after it the keyboard's key
// ('Z') comes, with no key lost or added in between.
TEST_F(KeysTest, ScriptCharactersAreKeysUntilItsEnd) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<int> keys;
  } cases[] = {
      {"newline is Enter", "F1\n", {'F', '1', 13}},
      {"underscore and caret", "a_b^\n", {'a', 13, 'b', 27, 13}},
      {"last line without newline", "q\nxy", {'q', 13, 'x', 'y'}},
      {"CR LF ends a line once", "F1\r\nq\r\n", {'F', '1', 13, 'q', 13}},
      // A line of 121 characters is read as 120 and then the one that is left.
      {"long line split", std::string(120, 'x') + "y\n",
       [] {
         std::vector<int> k(120, 'x');
         k.push_back('y');
         k.push_back(13);
         return k;
       }()},
      // A line that reads as empty (it starts with a zero byte) ends the script.
      {"empty line ends it", std::string("a\n\0b\nc\n", 7), {'a', 13}},
  };
  for (const Case& c : cases) {
    use_script(c.script);
    for (size_t i = 0; i < c.keys.size(); ++i)
      EXPECT_EQ(read_key(), c.keys[i]) << c.name << " #" << i;
    push_keys(device, "Z");
    EXPECT_EQ(read_key(), 'Z') << c.name;
    EXPECT_FALSE(keystroke_script_active()) << c.name;
    device->keys.clear();
  }
}

}  // namespace
