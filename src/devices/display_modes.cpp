#include "devices/display_modes.h"

#include <strings.h>

// Resolutions are those of the boards' graphics modes:
// - CGA mode 6 (640 x 200) and mode 4 (320 x 200); EGA modes 10h (640 x 350 on an
//   enhanced colour display), 0Eh (640 x 200) and 0Dh (320 x 200); VGA modes 11h and
//   12h (640 x 480) and 13h (320 x 200); the Hercules card's 720 x 348.
// - The "HIRES" modes of the super-EGA/VGA boards (Everex, Orchid, Paradise, Trident,
//   Video 7 Vega, DFI) are their 800 x 600 sixteen-colour modes.
// - VESAn is VESA mode 10nh: 100h 640 x 400, 101h 640 x 480, 102h and 103h 800 x 600,
//   104h and 105h 1024 x 768, 106h and 107h 1280 x 1024 (the two of each pair differ
//   only in colours); VESA6A is mode 6Ah, the original VESA 800 x 600 mode.
// - The Toshiba laptops' plasma display is 640 x 400.
// Text cells follow the BIOS fonts for the line count: 8 x 8 on 200-line modes, 8 x 14
// on 350 lines (9 x 14 on the Hercules card), 8 x 16 from 400 lines up.
// clang-format off
const DisplayMode DISPLAY_MODES[] = {
    {"CGAHIRES", 640, 200, 8, 8, 1},
    {"CGAMEDRES", 320, 200, 8, 8, 2},
    {"EGAECD", 640, 350, 8, 14, 3},
    {"EGACOLOR", 640, 200, 8, 8, 4},
    {"EGALOWRES", 320, 200, 8, 8, 5},
    {"EVGAHIRES", 800, 600, 8, 16, 6},
    {"HERC", 720, 348, 9, 14, 7},
    {"ORCHIDPROHIRES", 800, 600, 8, 16, 8},
    {"PARADISEHIRES", 800, 600, 8, 16, 9},
    {"TRIDENTHIRES", 800, 600, 8, 16, 10},
    {"VGA11", 640, 480, 8, 16, 11},
    {"VGA12", 640, 480, 8, 16, 12},
    {"VGA13", 320, 200, 8, 8, 13},
    {"VEGAVGAHIRES", 800, 600, 8, 16, 14},
    {"VESA0", 640, 400, 8, 16, 15},
    {"VESA1", 640, 480, 8, 16, 16},
    {"VESA2", 800, 600, 8, 16, 17},
    {"VESA3", 800, 600, 8, 16, 18},
    {"VESA5", 1024, 768, 8, 16, 19},
    {"VESA7", 1280, 1024, 8, 16, 20},
    {"VESA6A", 800, 600, 8, 16, 21},
    {"TOSHIBA", 640, 400, 8, 16, 22},
    {"DFIHIRES", 800, 600, 8, 16, 23},
};
// clang-format on
const int DISPLAY_MODE_COUNT = sizeof DISPLAY_MODES / sizeof DISPLAY_MODES[0];

const DisplayMode* find_display_mode(const char* name) {
  if (!name) return nullptr;
  for (const DisplayMode& mode : DISPLAY_MODES)
    if (strcasecmp(mode.name, name) == 0) return &mode;
  return nullptr;
}

const DisplayMode& sensed_display_mode() {
  return *find_display_mode("VGA12");
}
