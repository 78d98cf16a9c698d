/*
 * Checks the display mode table against the names the help text gives, the case-blind lookup of
 * whole names, and the mode used when none is named. kModes spells out every entry again, so a
 * changed or dropped table row shows up as a mismatch.
 */
#include "devices/display_modes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Expected {
  const char* name;
  int width, height, cell_width, cell_height;
};

// Every name the help text tells the user to set, with its board's resolution and cell.
const Expected kModes[] = {
    {"CGAHIRES", 640, 200, 8, 8},       {"CGAMEDRES", 320, 200, 8, 8},
    {"EGAECD", 640, 350, 8, 14},        {"EGACOLOR", 640, 200, 8, 8},
    {"EGALOWRES", 320, 200, 8, 8},      {"EVGAHIRES", 800, 600, 8, 16},
    {"HERC", 720, 348, 9, 14},          {"ORCHIDPROHIRES", 800, 600, 8, 16},
    {"PARADISEHIRES", 800, 600, 8, 16}, {"TRIDENTHIRES", 800, 600, 8, 16},
    {"VGA11", 640, 480, 8, 16},         {"VGA12", 640, 480, 8, 16},
    {"VGA13", 320, 200, 8, 8},          {"VEGAVGAHIRES", 800, 600, 8, 16},
    {"VESA0", 640, 400, 8, 16},         {"VESA1", 640, 480, 8, 16},
    {"VESA2", 800, 600, 8, 16},         {"VESA3", 800, 600, 8, 16},
    {"VESA5", 1024, 768, 8, 16},        {"VESA7", 1280, 1024, 8, 16},
    {"VESA6A", 800, 600, 8, 16},        {"TOSHIBA", 640, 400, 8, 16},
    {"DFIHIRES", 800, 600, 8, 16},
};

TEST(DisplayModes, EveryHelpTextNameHasItsResolutionAndCell) {
  // A matching count, together with a successful lookup of every kModes name, means the table
  // holds exactly these names.
  EXPECT_EQ(DISPLAY_MODE_COUNT, static_cast<int>(std::size(kModes)));
  std::set<int> identifications;
  for (const Expected& e : kModes) {
    SCOPED_TRACE(e.name);
    const DisplayMode* m = find_display_mode(e.name);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, e.name);
    EXPECT_EQ(m->width, e.width);
    EXPECT_EQ(m->height, e.height);
    EXPECT_EQ(m->cell_width, e.cell_width);
    EXPECT_EQ(m->cell_height, e.cell_height);
    EXPECT_NE(m->identification, 0);
    // Each identification must be nonzero. The set's size equals the number of modes only if no
    // two modes share an identification.
    identifications.insert(m->identification);
  }
  EXPECT_EQ(identifications.size(), std::size(kModes));
}

TEST(DisplayModes, NamesMatchWholeAndIgnoringCase) {
  ASSERT_NE(find_display_mode("herc"), nullptr);
  EXPECT_STREQ(find_display_mode("herc")->name, "HERC");
  EXPECT_STREQ(find_display_mode("Vesa6a")->name, "VESA6A");
  EXPECT_STREQ(find_display_mode("vga13")->name, "VGA13");
  // Leading or trailing spaces, a prefix, near names and fg_ram's own names all fail, because
  // strcasecmp compares the whole string.
  for (const char* other : {"", "VGA12 ", " VGA12", "VGA", "VESA4", "VESA6", "RAM", "FG_RAM"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(find_display_mode(other), nullptr);
  }
  // A null name, as when FG_DISPLAY is unset, finds nothing.
  EXPECT_EQ(find_display_mode(nullptr), nullptr);
}

TEST(DisplayModes, SensedDisplayIsVga12) {
  const DisplayMode& m = sensed_display_mode();
  EXPECT_STREQ(m.name, "VGA12");
  EXPECT_EQ(m.width, 640);
  EXPECT_EQ(m.height, 480);
}

}  // namespace
