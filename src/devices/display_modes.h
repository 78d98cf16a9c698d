// The display modes start graphics knows by name (the names FG_DISPLAY takes), each
// with the resolution and text cell of the board it stands for. The window device
// shows the chosen mode's surface; the names are compared ignoring case.
#pragma once

struct DisplayMode {
  const char* name;    // as the help text lists it
  int width, height;   // surface in pixels
  int cell_width;      // text cell in pixels: the character box is
  int cell_height;     //   (0, 0) to (cell_width - 1, cell_height - 1)
  int identification;  // the running device's number while this mode is shown
};

// Every mode, in the order of the help text.
extern const DisplayMode DISPLAY_MODES[];
extern const int DISPLAY_MODE_COUNT;

// The mode called `name` (case-blind, whole name only), or null for any other text.
const DisplayMode* find_display_mode(const char* name);

// The mode used when FG_DISPLAY names no mode: VGA mode 12h, 640 x 480.
const DisplayMode& sensed_display_mode();
