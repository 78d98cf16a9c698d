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

// A terminal's area in character cells and, when known (else 0), in pixels, and the
// largest picture it takes (its sixel graphics limit; 0 when not known).
struct TerminalSize {
  int columns = 80, rows = 24;
  int pixel_width = 0, pixel_height = 0;
  int graphics_width = 0, graphics_height = 0;
};

// No size a terminal reports is taken beyond these: pictures up to 4096 x 4096 pixels
// (the largest surface the program draws on), text up to 1000 x 1000 characters.
constexpr int kLargestTerminalPixels = 4096;
constexpr int kLargestTerminalCells = 1000;

// `size` with every field within 0 (unknown) and the bounds above (columns and rows
// at least 1).
TerminalSize bounded_terminal_size(TerminalSize size);

// The size at which a picture is shown: width x height pixels, made from the
// surface by enlarging each pixel to a scale x scale block (scale >= 1), or, with
// scale 0, by averaging the surface down to that size.
struct PictureFit {
  int width = 0, height = 0;
  int scale = 1;
  bool operator==(const PictureFit&) const = default;
};

// The largest size at which a width x height picture fits the terminal's whole
// character cells with the last row to spare (a picture reaching the last row would
// scroll the screen) and its graphics limit: enlarged by a whole factor where it fits,
// otherwise made smaller keeping its proportions. Full size when the area is unknown
// and no limit is set.
PictureFit terminal_picture_fit(int width, int height, const TerminalSize& size);

// The surface averaged down to width x height pixels as grey levels 0 (background) to
// 15 (foreground), one byte per pixel, rows from the top: each pixel's level is the
// share of its area that the foreground covers, counted in light and encoded as a
// display does (so a thin line stays visible as it narrows and text stays legible).
std::vector<unsigned char> averaged_grey_levels(const BitSurface& surface, int width, int height);

// The surface shown at `fit`, rows from the top, as one sixel image (DCS ... ST):
// background black, foreground white, grey between where it is made smaller.
// Encoded by libsixel, which is loaded on first use; false when it cannot be loaded
// or fails.
bool encode_sixel(const BitSurface& surface, const PictureFit& fit, std::string& out);

// The same picture as kitty graphics protocol commands: a PNG sent in base64 chunks
// as image 1, shown at the cursor without moving it, with the terminal's answers
// turned off. False when no PNG can be made.
bool encode_kitty(const BitSurface& surface, const PictureFit& fit, std::string& out);

// The picture in braille for a terminal of `size`: one character holds 2 x 4 dots, a
// dot is set when any pixel it covers is set. Each cell of the picture (cell_width x
// cell_height pixels) takes k x k characters, k the largest whole number for which
// the picture fits the terminal and a dot still covers at least one pixel; when even
// one character per cell does not fit, fewer characters than cells. The upright
// characters in `text` (cells of cell_width x cell_height pixels) replace the dots of
// their cells and are written as themselves, each word from its first character's
// place; runs drawn later win where they meet.
struct TextPicture {
  std::vector<std::string> rows;  // from the top, UTF-8 (a blank for an empty cell)
  int cell_scale = 1;             // k; 0 when the picture is squeezed below a cell each
  int lost_characters = 0;        // text cut off at the edge or written over by other text
};
TextPicture render_text(const BitSurface& surface, const std::vector<TextCell>& text,
                        int cell_width, int cell_height, const TerminalSize& size);

// The lines shown in place of the picture when the text form cannot show every word
// of it in a terminal of `size`: asks for at least columns x rows characters, words
// wrapped to the terminal's width.
std::vector<std::string> larger_terminal_notice(int columns, int rows, const TerminalSize& size);

// Standard base64 with padding.
std::string base64_encode(const std::string& bytes);
