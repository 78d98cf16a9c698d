/*
 * Saves the display as a monochrome MSP file. pack_picture lays the rows after a 32-byte gap, the
 * 16 header words are written into that gap, and write_file_safely writes the whole buffer at
 * once.
 */
#include "devices/msp.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "devices/graphics.h"
#include "devices/row_packer.h"
#include "platform/safe_file.h"

namespace {

constexpr int kHeaderWords = 16;

// Stores a 16-bit word low byte first.
void put_word(uint8_t* out, size_t at, uint16_t word) {
  out[at] = static_cast<uint8_t>(word & 0xFF);
  out[at + 1] = static_cast<uint8_t>(word >> 8);
}

}  // namespace

int write_msp_image(const char* file_name) {
  if (!fg_graphics.device || !file_name || !*file_name) {
    errno = EINVAL;
    return 0;
  }
  const int width = fg_graphics.displaybox.x2 + 1;
  const int height = fg_graphics.displaybox.y2 + 1;
  // Width and height go into 16-bit header words, so larger values cannot be stored.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
    errno = EINVAL;
    return 0;
  }

  // The whole file is built in memory (31 KB for fg_ram) and written at once.
  size_t size = 0;
  std::unique_ptr<uint8_t[]> image = pack_picture(2 * kHeaderWords, size);
  if (!image) {
    errno = ENOMEM;
    return 0;
  }
  // Only the header gap is cleared, because the packed rows follow it.
  std::memset(image.get(), 0, 2 * kHeaderWords);
  const uint16_t w0 = 0x6144, w1 = 0x4D6E;
  const auto w2 = static_cast<uint16_t>(width), w3 = static_cast<uint16_t>(height);
  put_word(image.get(), 0, w0);
  put_word(image.get(), 2, w1);
  put_word(image.get(), 4, w2);
  put_word(image.get(), 6, w3);
  put_word(image.get(), 8, 1);   // bitmap aspect x
  put_word(image.get(), 10, 1);  // bitmap aspect y
  // Word 12 is the XOR of words 0 to 3, and words 4 and 5 are equal, so all 16 header words XOR to
  // zero.
  put_word(image.get(), 24, static_cast<uint16_t>(w0 ^ w1 ^ w2 ^ w3));

  const int error = write_file_safely(
      file_name, [&](std::FILE* file) { return std::fwrite(image.get(), 1, size, file) == size; });
  errno = error;
  return error == 0 ? 1 : 0;
}
