#include "devices/msp.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "devices/graphics.h"
#include "devices/row_packer.h"
#include "platform/safe_file.h"

namespace {

constexpr int kHeaderWords = 16;

void put_word(std::vector<uint8_t>& out, size_t at, uint16_t word) {
  out[at] = static_cast<uint8_t>(word & 0xFF);
  out[at + 1] = static_cast<uint8_t>(word >> 8);
}

}  // namespace

int write_msp_image(const char* file_name) {
  if (!fg_device || !file_name || !*file_name) {
    errno = EINVAL;
    return 0;
  }
  const int width = fg_displaybox.x2 + 1;
  const int height = fg_displaybox.y2 + 1;
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
    errno = EINVAL;
    return 0;
  }

  // The whole file is built in memory (31 KB for fg_ram) and written at once.
  std::vector<uint8_t> image;
  try {
    image.assign(2 * kHeaderWords + packed_row_bytes(width) * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return 0;
  }
  const uint16_t w0 = 0x6144, w1 = 0x4D6E;
  const auto w2 = static_cast<uint16_t>(width), w3 = static_cast<uint16_t>(height);
  put_word(image, 0, w0);
  put_word(image, 2, w1);
  put_word(image, 4, w2);
  put_word(image, 6, w3);
  put_word(image, 8, 1);   // bitmap aspect x
  put_word(image, 10, 1);  // bitmap aspect y
  put_word(image, 24, static_cast<uint16_t>(w0 ^ w1 ^ w2 ^ w3));
  pack_picture(image.data() + 2 * kHeaderWords);

  const int error = write_file_safely(file_name, [&](std::FILE* file) {
    return std::fwrite(image.data(), 1, image.size(), file) == image.size();
  });
  errno = error;
  return error == 0 ? 1 : 0;
}
