#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "screen/menu_test_support.h"

namespace {

using menu_test::KeyQueueDevice;
using menu_test::push_keys;
using menu_test::snapshot;
using menu_test::use_script;

class LineEditorTest : public menu_test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    device = menu_test::install_key_device();
  }
  KeyQueueDevice* device = nullptr;
};

bool all_set(const Box& b) {
  for (int y = b.y1; y <= b.y2; ++y)
    for (int x = b.x1; x <= b.x2; ++x)
      if (fg_read_pixel(x, y) == Colour::background) return false;
  return true;
}

TEST_F(LineEditorTest, ScriptLineIsTheAnswer) {
  struct Case {
    std::string line;
    int limit;
    int result;
    const char* text;  // null: the line itself
  } cases[] = {
      {"hello\n", 80, 1, "hello"},
      {"_\n", 80, 1, "old"},  // keeps the initial text
      {"_ignored\n", 80, 1, "old"},
      {"\n", 80, 1, "old"},
      {"^new\n", 80, 0, "old"},  // cancels
      {"abc\n", 3, 1, "abc"},
      {"no newline", 80, 1, "no newline"},
      // Longer than the prompt takes (never more than the box holds): refused whole,
      // never cut; the message box takes the next line's key.
      {"abcd\nx\n", 3, 0, "old"},
      {"\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\nx\n", 3, 0, "old"},
      {std::string(68, 'x') + "\n", 80, 1, nullptr},
      {std::string(69, 'x') + "\nx\n", 80, 0, "old"},
  };
  for (const Case& c : cases) {
    use_script(c.line);
    std::string text = "old";
    testing::internal::CaptureStderr();
    EXPECT_EQ(line_editor(canvas, "Prompt:", text, c.limit), c.result) << c.line;
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line = c.line.substr(0, c.line.find('\n'));
    EXPECT_EQ(text, c.text ? c.text : line) << c.line;
    const int limit = std::min(c.limit, 68);
    EXPECT_EQ(said, c.result == 0 && c.line[0] != '^'
                        ? "Keystroke script line longer than " + std::to_string(limit) +
                              " characters: not used\n"
                        : "")
        << c.line;
  }
}

// The picture of a prompt at its first wait for a key when it opens on `text`.
std::vector<uint8_t> prompt_showing(Canvas& canvas, const std::string& text,
                                    KeyQueueDevice* device) {
  std::vector<uint8_t> seen;
  device->on_key_wait = [&] {
    if (seen.empty()) seen = snapshot();
  };
  push_keys(device, "\x1b");
  std::string edited = text;
  line_editor(canvas, "Enter text file name:", edited, 68);
  device->on_key_wait = nullptr;
  return seen;
}

// A file name prompt takes names up to the path limit. A typed name longer than the box
// scrolls: the box shows its last 68 characters as it would show them alone, until
// Backspace makes it short enough to stand whole again. A script's name of the path
// limit is taken whole; one character more is refused.
TEST_F(LineEditorTest, FileNamesTakeThePathLimitAndScroll) {
  const std::vector<uint8_t> scrolled =
      prompt_showing(canvas, std::string(48, 'a') + std::string(20, 'b'), device);
  const std::vector<uint8_t> back =
      prompt_showing(canvas, std::string(60, 'a') + std::string(8, 'b'), device);
  ASSERT_NE(scrolled, back);
  std::vector<uint8_t> at_80, at_68;
  int waits = 0;
  device->on_key_wait = [&] {
    if (waits == 80) at_80 = snapshot();
    if (waits == 92) at_68 = snapshot();
    ++waits;
  };
  push_keys(device, std::string(60, 'a') + std::string(20, 'b') + std::string(12, '\b') + "\r");
  std::string text;
  EXPECT_EQ(file_name_editor(canvas, "Enter text file name:", text), 1);
  EXPECT_EQ(text, std::string(60, 'a') + std::string(8, 'b'));
  EXPECT_TRUE(at_80 == scrolled);
  EXPECT_TRUE(at_68 == back);
  device->on_key_wait = nullptr;

  // A name of the path limit, typed, and the initial name kept whole however long.
  const std::string longest = std::string(FILE_NAME_MAX - 4, 'n') + ".txt";
  push_keys(device, longest + "x\r");
  text.clear();
  EXPECT_EQ(file_name_editor(canvas, "Enter text file name:", text), 1);
  EXPECT_EQ(text, longest);
  push_keys(device, "\r");
  EXPECT_EQ(file_name_editor(canvas, "Enter text file name:", text), 1);
  EXPECT_EQ(text, longest);

  use_script(longest + "\n");
  text = "GRAPH.ME";
  EXPECT_EQ(file_name_editor(canvas, "Enter text file name:", text), 1);
  EXPECT_EQ(text, longest);
  use_script(longest + "x\nx\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(file_name_editor(canvas, "Enter text file name:", text), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Keystroke script line longer than " +
                                                        std::to_string(FILE_NAME_MAX) +
                                                        " characters: not used\n");
  EXPECT_EQ(text, longest);
}

TEST_F(LineEditorTest, ScriptLineDropsTheRestOfTheKeyLine) {
  use_script("F1\nname\n");
  EXPECT_EQ(program_input().next_key(), Key::character('F'));
  std::string text;
  EXPECT_EQ(line_editor(canvas, "Enter MSP file name:", text, 50), 1);
  EXPECT_EQ(text, "name");
  // The script has ended: keys now come from the keyboard, silently.
  push_keys(device, "Z");
  EXPECT_EQ(program_input().next_key(), Key::character('Z'));
  EXPECT_FALSE(program_input().script_active());
}

TEST_F(LineEditorTest, PromptTypedAfterTheScriptEnds) {
  use_script("");
  push_keys(device, "ab\r");
  std::string text = "x";
  EXPECT_EQ(line_editor(canvas, "Prompt:", text, 10), 1);
  EXPECT_EQ(text, "xab");
}

TEST_F(LineEditorTest, PromptBoxCursorAndEscapeRestoringTheScreen) {
  fg_fill_box(Colour::foreground, PixelMode::replace, Box{0, 0, 719, 347});
  fg_fill_box(Colour::background, PixelMode::replace, Box{300, 100, 400, 200});
  const std::vector<uint8_t> before = snapshot();
  int waits = 0;
  device->on_key_wait = [&] {
    if (waits++ != 0) return;
    // Box outline at (45, 140)-(675, 196), blank inside, cursor block at (54, 154).
    EXPECT_EQ(fg_read_pixel(45, 140), Colour::foreground);
    EXPECT_EQ(fg_read_pixel(675, 196), Colour::foreground);
    EXPECT_EQ(fg_read_pixel(44, 140), Colour::foreground);  // the untouched chart
    EXPECT_EQ(fg_read_pixel(46, 141), Colour::background);
    EXPECT_TRUE(all_set(Box{54, 154, 63, 168}));
    EXPECT_EQ(fg_read_pixel(64, 154), Colour::background);
    EXPECT_EQ(fg_read_pixel(53, 154), Colour::background);
  };
  push_keys(device, "abc\x1b");
  std::string text;  // typed text is dropped on Escape
  EXPECT_EQ(line_editor(canvas, "Prompt:", text, 10), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(waits, 4);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(LineEditorTest, BackspaceErasesTheCellAtOnce) {
  int waits = 0;
  device->on_key_wait = [&] {
    // After the Backspace the cursor covers the erased cell of "B": all set.
    if (waits++ == 1) {
      EXPECT_TRUE(all_set(Box{63, 154, 72, 168}));
    }
  };
  push_keys(device, "\b\r");
  std::string text = "AB";
  EXPECT_EQ(line_editor(canvas, "Prompt:", text, 10), 1);
  EXPECT_EQ(text, "A");
}

TEST_F(LineEditorTest, RejectedKeysLeaveTheTextAlone) {
  struct Case {
    std::string initial;
    int limit;
    std::string keys;
    std::string text;
  } cases[] = {
      {"", 3, "abcd\r", "abc"},                                    // beyond the limit
      {"", 10, "\b\b\ba\r", "a"},                                  // Backspace at the start
      {"", 10, std::string("\0a\x7f\t\r", 5), "a"},                // keys without a printable code
      {std::string(80, 't'), 80, "x\by\r", std::string(79, 't')},  // longer than 68
      {std::string(80, 't'), 80, "\r", std::string(80, 't')},      // accepted whole
      {std::string(120, 'u'), 80, "\r", std::string(99, 'u')},     // cut to 99
  };
  for (const Case& c : cases) {
    push_keys(device, c.keys);
    std::string text = c.initial;
    EXPECT_EQ(line_editor(canvas, "Prompt:", text, c.limit), 1) << c.keys;
    EXPECT_EQ(text, c.text) << c.keys;
    EXPECT_TRUE(device->keys.empty());
    device->keys.clear();
  }
}

// Bytes of UTF-8 typed at a terminal make one character each: one cell, one glyph,
// removed whole by Backspace; the limit counts characters.
TEST_F(LineEditorTest, TypedUtf8TakesOneCellPerCharacter) {
  int waits = 0;
  device->on_key_wait = [&] {
    // After "Z", then the two bytes of "ü": the cursor stands in the third cell.
    if (waits++ == 3) {
      EXPECT_TRUE(all_set(Box{72, 154, 81, 168}));
    }
  };
  push_keys(device, "Z\xc3\xbcrich\b\xe2\x82\xac\b\r");
  std::string text;
  EXPECT_EQ(line_editor(canvas, "Prompt:", text, 10), 1);
  EXPECT_EQ(text, "Z\xc3\xbcric");

  device->on_key_wait = nullptr;
  push_keys(device, "\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\r");
  text.clear();
  EXPECT_EQ(line_editor(canvas, "Prompt:", text, 3), 1);
  EXPECT_EQ(text, "\xc3\xbc\xc3\xbc\xc3\xbc");

  // A byte that starts no UTF-8 character stays a character of its own.
  push_keys(device, "\xe9t\xe9\b\r");
  text.clear();
  EXPECT_EQ(line_editor(canvas, "Prompt:", text, 10), 1);
  EXPECT_EQ(text, "\xe9t");
}

// The end of the keys (here the display closed) cancels the prompt, leaves the text
// and the screen as they were and ends the input for good; nothing exits from here.
TEST_F(LineEditorTest, EndOfInputCancelsThePromptAndEndsTheInput) {
  const std::vector<uint8_t> before = snapshot();
  std::string text = "kept";
  EXPECT_EQ(line_editor(canvas, "Prompt:", text, 10), 0);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(program_input().ended());
  push_keys(device, "a\r");  // too late: the end stays
  EXPECT_EQ(line_editor(canvas, "Prompt:", text, 10), 0);
  EXPECT_EQ(program_input().next_key(), Key::display_closed());
}

TEST_F(LineEditorTest, BadValueMessageBoxAndLongMessages) {
  const std::vector<uint8_t> before = snapshot();
  device->on_key_wait = [&] {
    EXPECT_EQ(fg_read_pixel(180, 224), Colour::foreground);
    EXPECT_EQ(fg_read_pixel(522, 252), Colour::foreground);
    EXPECT_EQ(fg_read_pixel(523, 252), Colour::background);
    EXPECT_EQ(fg_read_pixel(180, 253), Colour::background);
  };
  push_keys(device, "k");
  EXPECT_EQ(bad_value_message(canvas), 0);
  EXPECT_TRUE(device->keys.empty());
  EXPECT_EQ(snapshot(), before);

  // Cut to 77 characters: 79 cells wide from column 0; "%s" is shown as typed.
  device->on_key_wait = [&] {
    EXPECT_EQ(fg_read_pixel(0, 224), Colour::foreground);
    EXPECT_EQ(fg_read_pixel(711, 252), Colour::foreground);
    EXPECT_EQ(fg_read_pixel(712, 252), Colour::background);
  };
  use_script("\n");  // the key comes from the script when one runs
  EXPECT_EQ(message_box(canvas, "Error writing %s%n" + std::string(100, 'n')), 0);
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
