// The PNG image writer: saves the whole display box of the current device as a
// one-bit greyscale PNG, the same picture the MSP writer saves: background pixels
// white (bit 1), every other colour black (bit 0), rows from the top of the display
// down, leftmost pixel in the most significant bit. Unused low bits of each row's
// last byte are 0, so every PNG row is byte for byte the matching MSP row.
#pragma once

// Writes the current device's picture to `file_name` through a temporary file beside
// it, renamed over it. 1 on success; 0 on any failure (no device running, no PNG
// support in this build, a file that cannot be created or written), in which case
// no temporary file remains and an earlier file of that name is left intact.
int write_png_image(const char* file_name);
