// The terminal display: draws into memory one bit per pixel, exactly as fg_ram does,
// and shows the picture in the terminal on standard output before every wait for a
// key, when it changed: as sixel graphics, through the kitty graphics protocol, or as
// braille characters with the upright text as real text (terminal_picture.h). While
// it runs the terminal shows its alternate screen with the cursor hidden; shutting
// it down, or any way out through keyboard_restore, puts the screen back.
#pragma once

#include <string>

#include "devices/display_modes.h"
#include "devices/terminal_picture.h"

class Keyboard;

// The identification of a running terminal display of a size no mode names.
constexpr int FG_TERMINAL_IDENTIFICATION = 150;

// What a terminal told about itself in its answers to the start-up queries (the
// kitty graphics query, the window size in pixels, the largest sixel picture, the
// primary device attributes).
struct TerminalAnswers {
  bool answered = false;  // the device attributes came back
  bool sixel = false;     // they include 4
  bool kitty = false;     // the graphics query was answered
  int pixel_width = 0, pixel_height = 0;
  int graphics_width = 0, graphics_height = 0;  // the sixel graphics limit
};

// Reads the answers out of the bytes the terminal sent back (anything else among them
// is skipped). Sizes are taken up to kLargestTerminalPixels; larger ones count as
// that.
TerminalAnswers parse_terminal_answers(const std::string& replies);

// The picture kind for ZEMBRA_TERMINAL's value ("sixel", "kitty" or "text", any case)
// into `graphics`; false for a value that names none (or null).
bool terminal_graphics_named(const char* value, TerminalGraphics& graphics);

// Starts the terminal display for `mode` (shutting down any running device first),
// asking the terminal what it can show (at most half a second; the answers come back
// through `keyboard`) unless ZEMBRA_TERMINAL says it, and makes it current:
// `identification`, or 0 when standard output is not a terminal. Sixel without
// libsixel falls back to text. Its key source (Device::key_source) shows the picture
// before every wait for a key.
int terminal_device_start(const DisplayMode& mode, int identification, Keyboard& keyboard);

// Test seam: starts the display without asking anything, showing `graphics` on a
// terminal of `size` through file descriptor `output`.
int terminal_device_start_for_test(const DisplayMode& mode, TerminalGraphics graphics,
                                   const TerminalSize& size, int output);

// Bytes the running terminal display has written so far (0 when none runs).
long long terminal_device_bytes_written();
