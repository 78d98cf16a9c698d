// The window device: draws into memory one bit per pixel, exactly as fg_ram does, and
// shows the picture in a window of the desktop (SDL2), scaled by a whole factor, black
// background and white foreground. Keys typed into the window are its keys; while the
// window waits, keys from the terminal (or standard input) are taken as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/display_modes.h"
#include "devices/graphics.h"

// A one-bit surface laid out like fg_ram's: row y (0 = bottom) holds pixel x in bit
// (x mod 8) of byte (x div 8), 1 = foreground colour (1), 0 = background colour (0).
class BitSurface {
 public:
  // A cleared width x height surface; throws std::bad_alloc when memory runs out.
  BitSurface(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  int row_bytes() const { return row_bytes_; }
  const uint8_t* row(int y) const { return &bits_[static_cast<size_t>(y) * row_bytes_]; }
  uint8_t* mutable_row(int y) { return &bits_[static_cast<size_t>(y) * row_bytes_]; }

  // The colour of a pixel inside the surface.
  int read(int x, int y) const { return (row(y)[x >> 3] >> (x & 7)) & 1; }
  // Background with replace clears the bit, foreground with replace sets it and with
  // xor inverts it; anything else changes nothing. (x, y) must be inside the surface.
  void write(int colour, int mode, int x, int y);
  // The same as writing pixels x1..x2 of row y one by one, done a byte at a time.
  void fill_span(int colour, int mode, int x1, int x2, int y);

 private:
  int width_, height_, row_bytes_;
  std::vector<uint8_t> bits_;
};

// A device that draws on a BitSurface of its own (the window and terminal devices):
// every pixel operation is checked against the display box first, a failed check
// ending the program through fg_abort with `module` as the file named; the rows are
// offered for direct drawing.
class BitSurfaceDevice : public Device {
 public:
  // A cleared width x height surface; throws std::bad_alloc when memory runs out.
  BitSurfaceDevice(int width, int height, const char* module);

  int read_pixel(int x, int y) override;
  void write_pixel(int colour, int mode, int x, int y) override;
  void fill_span(int colour, int mode, int x1, int x2, int y) override;
  uint8_t* row_bits(int y) override;
  void rows_changed() override { pixels_changed(); }

 protected:
  // Told after pixels may have changed.
  virtual void pixels_changed() {}
  BitSurface surface_;

 private:
  void check(int x, int y) const;
  const char* module_;
};

// Starts the window device for `mode` (shutting down any running device first) and
// makes it current: the mode's identification, or 0 when no window system can be
// reached (neither DISPLAY nor WAYLAND_DISPLAY set, SDL cannot start its video, or
// only its "offscreen" or "dummy" driver would run) or the window cannot be made.
int window_device_start(const DisplayMode& mode);

// The largest whole factor by which a width x height picture fits a screen of the
// given size; at least 1.
int window_scale_factor(int width, int height, int screen_width, int screen_height);

// What a key pressed in the window means, from SDL's key symbol and modifier state:
// Enter 13, Escape 27, Backspace 8, Tab 9, Control with a letter its control code,
// 0 for keys that have no character (arrows, function keys, Delete), and
// WINDOW_TEXT_KEY for keys whose character arrives as typed text (or not at all:
// Shift and the other modifiers alone).
constexpr int WINDOW_TEXT_KEY = -100;
int window_key_for_keydown(int32_t key_symbol, uint16_t modifiers);

// Appends the key codes of typed text (UTF-8) to `codes`: Latin-1 characters as their
// codes, any other character (or a broken sequence) as 0.
void window_keys_for_text(const char* utf8, std::vector<int>& codes);
