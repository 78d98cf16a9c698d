#include "menus/editors.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "screen/menu_record.h"
#include "screen/menu_test_support.h"

namespace {

using menu_test::KeyQueueDevice;
using menu_test::push_keys;
using menu_test::use_script;

class EditorsTest : public menu_test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    device = menu_test::install_key_device();
    start_screen();
  }
  KeyQueueDevice* device = nullptr;
};

std::string erase(int n) {
  return std::string(n, '\b');
}

TEST(ScanNumbers, ReadsLikeTheAnswerPatterns) {
  struct Case {
    const char* text;
    const char* pattern;
    int count;
    float f0, f1;
    int i0;
  } cases[] = {
      {"0.5,0.3", "f,f,d", 2, 0.5f, 0.3f, 0},
      {" 0.5 ,  0.3 , 90", "f,f,d", 3, 0.5f, 0.3f, 90},
      {"1.1;0.5", "f,f,d", 1, 1.1f, 0, 0},
      {"", "f,f,d", 0, 0, 0, 0},
      {"abc", "f,f,d", 0, 0, 0, 0},
      {"1,2,99999999999", "f,f,d", 3, 1, 2, INT_MAX},  // saturated
      {"  4x", "d", 1, 0, 0, 4},
      {"-2", "d", 1, 0, 0, -2},
  };
  for (const Case& c : cases) {
    float f[2] = {0, 0};
    int i = 0;
    EXPECT_EQ(scan_numbers(c.text, c.pattern, f, &i), c.count) << c.text;
    EXPECT_EQ(f[0], c.f0) << c.text;
    EXPECT_EQ(f[1], c.f1) << c.text;
    EXPECT_EQ(i, c.i0) << c.text;
  }
}

TEST_F(EditorsTest, XYPairEntryNeedsAPairAndChecksColumns) {
  doc.column_count = 4;
  doc.xy_pairs = {XYPair{3, 3, 7.0f}};
  // Escape first does not end the entry; bad pairs are refused (a key for each
  // message); the next good pair ends it.
  use_script("^\n2,3,0.5\nk\n2,5\nk\n0,1\nk\n2,3,-2\n");
  xy_pair_entry(canvas, doc);
  ASSERT_EQ(doc.xy_pairs.size(), 1u);
  EXPECT_EQ(doc.xy_pairs[0].x_column, 1);
  EXPECT_EQ(doc.xy_pairs[0].y_column, 2);
  EXPECT_EQ(doc.xy_pairs[0].z_value, -2.0f);

  use_script("2,3\n2,3,4\n 4 , 1 \n_\n");
  xy_pair_entry(canvas, doc);
  ASSERT_EQ(doc.xy_pairs.size(), 3u);
  EXPECT_EQ(doc.xy_pairs[0].z_value, -1.0f);
  EXPECT_EQ(doc.xy_pairs[1].z_value, 4.0f);
  EXPECT_EQ(doc.xy_pairs[2].x_column, 3);
  EXPECT_EQ(doc.xy_pairs[2].y_column, 0);
}

TEST_F(EditorsTest, XYPairEntryWithoutColumnsCanBeLeft) {
  doc.column_count = 0;
  use_script("1,1\nk\n^\n");
  xy_pair_entry(canvas, doc);
  EXPECT_TRUE(doc.xy_pairs.empty());
}

TEST_F(EditorsTest, RescaleTakesTheValuesFromTheAnswers) {
  doc.MINX = 0, doc.MAXX = 50, doc.XINC = 10;
  doc.MINY = -5, doc.MAXY = 123.456f, doc.YINC = 20;
  use_script("0,100,25\n_\n");
  rescale_command(canvas, chart);
  EXPECT_EQ(doc.MINX, 0.0f);
  EXPECT_EQ(doc.MAXX, 100.0f);
  EXPECT_EQ(doc.XINC, 25.0f);
  EXPECT_EQ(doc.MINY, -5.0f);
  EXPECT_EQ(doc.MAXY, 123.0f);  // as shown: three significant digits
  EXPECT_EQ(doc.YINC, 20.0f);
}

TEST_F(EditorsTest, BadOrCancelledRescaleChangesNothing) {
  // Each bad answer shows the message, which takes "k" as its key; a cancelled
  // prompt shows none. Either way "Z" is the next key.
  const char* scripts[] = {
      "5,5,1\nkZ\n",   "0,10,0\nkZ\n",          "0,10,-2\nkZ\n", "0,10\nkZ\n",
      "0,inf,1\nkZ\n", "0,100,25\n1,1,1\nkZ\n", "^\nZ\n",        "0,100,25\n^\nZ\n",
  };
  for (const char* script : scripts) {
    doc.MINX = 0, doc.MAXX = 50, doc.XINC = 10;
    doc.MINY = 0, doc.MAXY = 8, doc.YINC = 2;
    use_script(script);
    rescale_command(canvas, chart);
    EXPECT_EQ(program_input().next_key(), Key::character('Z')) << script;
    EXPECT_EQ(doc.MAXX, 50.0f) << script;
    EXPECT_EQ(doc.XINC, 10.0f) << script;
    EXPECT_EQ(doc.MAXY, 8.0f) << script;
  }
}

TEST_F(EditorsTest, TitleLinesAndColumnTitles) {
  doc.first_title = "Sales";
  doc.second_title = "By region";
  doc.TITLEC = "Quarter";
  doc.column_count = 4;
  doc.column_titles = {std::string("a"), std::string("b"), std::string("c"), std::nullopt};
  // Clearing the first title line skips the second; Escape at the third column
  // title keeps it and the rest; an empty column title becomes absent.
  push_keys(device, "1" + erase(5) + "\r" + "2\x1b" + "5X\r\b\r\x1b" + "3Value\r" + "\r");
  title_editor(doc, screen);
  EXPECT_TRUE(device->keys.empty());
  EXPECT_EQ(doc.first_title, "");
  EXPECT_EQ(doc.second_title, "By region");
  EXPECT_EQ(doc.TITLEC, "Quarter");
  EXPECT_EQ(doc.TITLEV, "Value");
  ASSERT_EQ(doc.column_titles.size(), 4u);
  EXPECT_EQ(doc.column_titles[0], std::optional<std::string>("aX"));
  EXPECT_EQ(doc.column_titles[1], std::nullopt);
  EXPECT_EQ(doc.column_titles[2], std::optional<std::string>("c"));
  EXPECT_EQ(screen.menu_table[MenuIndex::edit_titles].shown, 0);
}

TEST_F(EditorsTest, OnlyTheFirstHundredRowTitlesAreOffered) {
  doc.row_count = 120;
  doc.row_titles.assign(100, std::string("r"));
  push_keys(device, "6" + std::string(100, '\r') + "4new\r\r");
  title_editor(doc, screen);
  EXPECT_TRUE(device->keys.empty());
  EXPECT_EQ(doc.first_titleg, "new");
}

TEST_F(EditorsTest, FloatingTitlesEditedDeletedAndAppended) {
  doc.floating_titles = {FloatingTitle{0.1f, 0.2f, 0, "A"}, FloatingTitle{0.3f, 0.3f, 0, "B"},
                         FloatingTitle{0.4f, 0.4f, 2, "C"}};
  const std::string clear = erase(30);
  push_keys(device,
            "7"
            "\r" +  // A kept
                clear +
                "1.1,0.5\r" +                   // x 1.1 is above 1.1 as a float: refused
                "k" + clear + "0.5,0.8\r" +     // y above 0.7: refused
                "k" + clear + "0.5,0.7,90\r" +  // 0.7 as a float is below 0.7: taken
                "\b\r" +                        // B emptied: deleted, C comes next
                "\x1b" +                        // C left, on to new titles
                "New\r" + "0.5,0.3\r" +         // appended with rotation 0
                "\r" +                          // empty: back to the menu keys
                "\r");
  title_editor(doc, screen);
  EXPECT_TRUE(device->keys.empty());
  ASSERT_EQ(doc.floating_titles.size(), 3u);
  const FloatingTitle& a = doc.floating_titles[0];
  EXPECT_EQ(a.text, "A");
  EXPECT_EQ(a.x, 0.5f);
  EXPECT_EQ(a.y, 0.7f);
  EXPECT_EQ(a.rotation, 90);
  EXPECT_EQ(doc.floating_titles[1].text, "C");
  EXPECT_EQ(doc.floating_titles[1].rotation, 2);
  const FloatingTitle& added = doc.floating_titles[2];
  EXPECT_EQ(added.text, "New");
  EXPECT_EQ(added.x, 0.5f);
  EXPECT_EQ(added.y, 0.3f);
  EXPECT_EQ(added.rotation, 0);
}

TEST_F(EditorsTest, FloatingTitlePositionOffersTheStoredOne) {
  doc.floating_titles = {FloatingTitle{0.25f, 0.5f, 3, "T"}};
  // Keep the text, accept the offered position unchanged, then stop.
  push_keys(device, "7\r\r\x1b\r");
  title_editor(doc, screen);
  EXPECT_TRUE(device->keys.empty());
  EXPECT_EQ(doc.floating_titles[0].x, 0.25f);
  EXPECT_EQ(doc.floating_titles[0].y, 0.5f);
  EXPECT_EQ(doc.floating_titles[0].rotation, 3);
}

}  // namespace
