// libsixel's encoder, loaded on first use (see sixel_library.cpp).
#pragma once

struct sixel_output;
struct sixel_dither;

// libsixel's functions as the terminal display calls them; status 0 is success.
struct SixelLibrary {
  using WriteFunction = int (*)(char* data, int size, void* context);
  int (*output_new)(sixel_output** output, WriteFunction write, void* context,
                    void* allocator) = nullptr;
  void (*output_unref)(sixel_output* output) = nullptr;
  void (*output_set_encode_policy)(sixel_output* output, int policy) = nullptr;
  int (*dither_new)(sixel_dither** dither, int colours, void* allocator) = nullptr;
  void (*dither_unref)(sixel_dither* dither) = nullptr;
  void (*dither_set_palette)(sixel_dither* dither, unsigned char* palette) = nullptr;
  void (*dither_set_pixelformat)(sixel_dither* dither, int format) = nullptr;
  int (*encode)(unsigned char* pixels, int width, int height, int depth, sixel_dither* dither,
                sixel_output* output) = nullptr;
};

// libsixel's values used here.
constexpr int SIXEL_PALETTE_8BIT = 0x83;  // one byte per pixel, a palette index
constexpr int SIXEL_POLICY_FAST = 1;      // encode as fast as possible

// The library's functions, opening it on the first call; null when it cannot be
// opened or lacks one of them.
const SixelLibrary* sixel_functions();
