// The PNG image writer: saves the whole display box of the current device as a
// one-bit greyscale PNG, the same picture the MSP writer saves: background pixels
// white (bit 1), every other colour black (bit 0), rows from the top of the display
// down, leftmost pixel in the most significant bit. Unused low bits of each row's
// last byte are 0, so every PNG row is byte for byte the matching MSP row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Text a picture carries beside its pixels (UTF-8): an iTXt chunk keyed "Title" and
// one keyed "Description", each left out when empty.
struct PictureText {
  std::string title;
  std::string description;
};

// Writes the current device's picture to `file_name` through a temporary file beside
// it, renamed over it, with `text` when given. 1 on success; 0 on any failure (no
// device running, no PNG support in this build, a file that cannot be created or
// written), in which case no temporary file remains and an earlier file of that name
// is left intact.
int write_png_image(const char* file_name, const PictureText* text = nullptr);

// Encodes rows of `bit_depth` bits per pixel (1, 2, 4 or 8; rows top down, `stride`
// bytes apart, leftmost pixel in the most significant bits, all ones = white) as a
// greyscale PNG into `out`. False when this build has no PNG support or the encoder
// fails.
bool encode_png_in_memory(const uint8_t* rows, uint32_t width, uint32_t height, std::size_t stride,
                          std::string& out, int bit_depth = 1);
