#include "devices/msp.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "devices/fg_ram.h"
#include "devices/fg_ram_internal.h"
#include "devices/graphics.h"
#include "devices/msp_internal.h"

MspTestSeams msp_test_seams;

namespace {

constexpr int kHeaderWords = 16;

void put_word(std::vector<uint8_t>& out, size_t at, uint16_t word) {
  out[at] = static_cast<uint8_t>(word & 0xFF);
  out[at + 1] = static_cast<uint8_t>(word >> 8);
}

// fg_ram keeps pixel x in bit (x mod 8), 1 = foreground; the file wants the
// leftmost pixel in the top bit and 1 = background: reverse the bits, invert them.
constexpr std::array<uint8_t, 256> make_ram_to_msp() {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int reversed = 0;
    for (int k = 0; k < 8; ++k)
      if (v & (1 << k)) reversed |= 0x80 >> k;
    table[v] = static_cast<uint8_t>(~reversed & 0xFF);
  }
  return table;
}
constexpr std::array<uint8_t, 256> kRamToMsp = make_ram_to_msp();

// Row y of the picture in file form into `out` (row_bytes long, zeroed).
void encode_row(int y, int width, uint8_t* out) {
  const uint8_t* ram = msp_test_seams.generic_read ? nullptr : fg_ram_row(y);
  if (ram && width == MY_XMAX + 1 && fg_background == 0) {
    for (int b = 0; b < FG_RAM_ROW_BYTES; ++b) out[b] = kRamToMsp[ram[b]];
    return;
  }
  for (int x = 0; x < width; ++x)
    if (fg_device->read_pixel(x, y) == fg_background) out[x >> 3] |= 0x80 >> (x & 7);
}

bool write_all(int fd, const uint8_t* data, size_t size) {
  if (msp_test_seams.fail_write) {
    errno = ENOSPC;
    return false;
  }
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Creates a new file beside `target` (same directory, so the rename stays on one
// file system); its name goes to `name`. -1 on failure.
int create_temporary(const std::string& target, std::string& name) {
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = dir + ".zembra-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

int write_msp_image(const char* file_name) {
  if (!fg_device || !file_name || !*file_name) return 0;
  const int width = fg_displaybox.x2 + 1;
  const int height = fg_displaybox.y2 + 1;
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return 0;
  const size_t row_bytes = static_cast<size_t>(width + 7) / 8;

  // The whole file is built in memory (31 KB for fg_ram) and written at once.
  std::vector<uint8_t> image;
  try {
    image.assign(2 * kHeaderWords + row_bytes * static_cast<size_t>(height), 0);
  } catch (const std::bad_alloc&) {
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
  uint8_t* row = image.data() + 2 * kHeaderWords;
  for (int y = height - 1; y >= 0; --y, row += row_bytes) encode_row(y, width, row);

  std::string temporary;
  const int fd = create_temporary(file_name, temporary);
  if (fd < 0) return 0;
  const bool written = write_all(fd, image.data(), image.size());
  const bool closed = ::close(fd) == 0 && !msp_test_seams.fail_close;
  if (!written || !closed || msp_test_seams.fail_rename ||
      std::rename(temporary.c_str(), file_name) != 0) {
    std::remove(temporary.c_str());
    return 0;
  }
  return 1;
}
