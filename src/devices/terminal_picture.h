// Pictures for a character terminal: a one-bit surface written as sixel graphics, as
// kitty graphics protocol commands, or as Unicode braille characters with the upright
// text drawn on the surface written over them as real characters. Turns bits into
// text and nothing more: no terminal is read or written here.
#pragma once

#include <string>
#include <vector>

#include "devices/graphics.h"
#include "devices/window_device.h"

// What a terminal can show.
enum class TerminalGraphics { text, sixel, kitty };

// A terminal's area in character cells and, when known (else 0), in pixels.
struct TerminalSize {
  int columns = 80, rows = 24;
  int pixel_width = 0, pixel_height = 0;
};

// The largest whole factor by which a width x height picture fits the terminal's
// pixel area with its last character row to spare (a picture reaching the last row
// would scroll the screen); 1 when it does not fit at all or the area is unknown.
int terminal_scale_factor(int width, int height, const TerminalSize& size);

// The surface, each pixel a scale x scale block, rows from the top, as one sixel
// image (DCS ... ST): background black, foreground white. Encoded by libsixel, which
// is loaded on first use; false when it cannot be loaded or fails.
bool encode_sixel(const BitSurface& surface, int scale, std::string& out);

// The same picture as kitty graphics protocol commands: a PNG sent in base64 chunks
// as image 1, shown at the cursor without moving it, with the terminal's answers
// turned off. False when no PNG can be made.
bool encode_kitty(const BitSurface& surface, int scale, std::string& out);

// The picture in braille for a terminal of `size`: one character holds 2 x 4 dots, a
// dot is set when any pixel it covers is set; one character per cell of the picture
// (cell_width x cell_height pixels), fewer when the terminal is smaller. Rows
// from the top, each a string of UTF-8 characters (a blank for an empty cell). The
// upright characters in `text` (cells of cell_width x cell_height pixels) replace the
// dots of their cells and are written as themselves, each run of adjacent characters
// together from its first character's place; runs drawn later win where they meet.
std::vector<std::string> render_text(const BitSurface& surface, const std::vector<TextCell>& text,
                                     int cell_width, int cell_height, const TerminalSize& size);

// Standard base64 with padding.
std::string base64_encode(const std::string& bytes);
