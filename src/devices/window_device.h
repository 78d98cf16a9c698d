// The window device: draws into memory one bit per pixel, exactly as fg_ram does, and
// shows the picture in a window of the desktop (SDL2), scaled by a whole factor, black
// background and white foreground. Keys typed into the window are its keys (its key
// source); while the window waits, the program's Input takes keys from the terminal (or
// standard input) as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/bit_ops.h"
#include "devices/display_modes.h"
#include "devices/graphics.h"
#include "platform/key.h"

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
  Colour read(int x, int y) const {
    return one_bit::bit_at(row(y), x) ? one_bit::kForeground : one_bit::kBackground;
  }
  // Background with replace clears the bit, foreground with replace sets it and with
  // xor inverts it; anything else changes nothing. (x, y) must be inside the surface.
  void write(Colour colour, PixelMode mode, int x, int y);
  // The same as writing pixels x1..x2 of row y one by one, done a byte at a time.
  void fill_span(Colour colour, PixelMode mode, int x1, int x2, int y);

 private:
  int width_, height_, row_bytes_;
  std::vector<uint8_t> bits_;
};

// A device whose pixels are a BitSurface (the window, the terminal and the RAM device in
// other sizes): every pixel access checks its coordinates first, and the rows are
// offered to the graphics layer. A write tells rows_changed, as drawing through the
// rows does.
class BitSurfaceDevice : public Device {
 public:
  // `module` names the device in the abort message of a failed check.
  BitSurfaceDevice(int width, int height, const char* module)
      : surface_(width, height), module_(module) {}

  Colour read_pixel(int x, int y) override {
    check(x, y);
    return surface_.read(x, y);
  }
  void write_pixel(Colour colour, PixelMode mode, int x, int y) override {
    check(x, y);
    surface_.write(colour, mode, x, y);
    rows_changed();
  }
  void fill_span(Colour colour, PixelMode mode, int x1, int x2, int y) override {
    check(x1, y);
    check(x2, y);
    surface_.fill_span(colour, mode, x1, x2, y);
    rows_changed();
  }
  uint8_t* row_bits(int y) override {
    return y >= 0 && y < surface_.height() ? surface_.mutable_row(y) : nullptr;
  }

 protected:
  // Ends the program through fg_abort when (x, y) lies outside the display: every
  // drawing operation clips to the display first, so that is a programming error.
  virtual void check(int x, int y) const {
    const Box& d = fg_graphics.displaybox;
    if (!(x >= 0)) fg_abort("x >= 0", module_, __LINE__);
    if (!(x <= d.x2)) fg_abort("x <= xmax", module_, __LINE__);
    if (!(y >= 0)) fg_abort("y >= 0", module_, __LINE__);
    if (!(y <= d.y2)) fg_abort("y <= ymax", module_, __LINE__);
  }

  BitSurface surface_;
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
// Enter, Escape, Backspace, Tab, Control with a letter its control code, a key without
// code for keys that have no character (arrows, function keys, Delete), and Key::none()
// for keys whose character arrives as typed text (or not at all: Shift and the other
// modifiers alone).
Key window_key_for_keydown(int32_t key_symbol, uint16_t modifiers);

// Appends the keys of typed text (UTF-8) to `keys`: Latin-1 characters as their codes,
// any other character (or a broken sequence) as a key without code.
void window_keys_for_text(const char* utf8, std::vector<Key>& keys);
