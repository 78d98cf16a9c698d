#include "devices/png.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "devices/graphics.h"
#include "devices/msp.h"

#ifdef ZEMBRA_HAVE_PNG
#include <png.h>
#endif

namespace {

#ifdef ZEMBRA_HAVE_PNG

// The picture packed one bit per pixel, rows top down, exactly as the MSP writer
// packs them. Empty when no device runs or the display box is empty.
struct PackedPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::size_t stride = 0;
  std::vector<uint8_t> bytes;
};

PackedPicture pack_picture() {
  PackedPicture picture;
  if (fg_device == nullptr || fg_displaybox.x2 < 0 || fg_displaybox.y2 < 0) return picture;
  const int width = fg_displaybox.x2 + 1;
  const int height = fg_displaybox.y2 + 1;
  picture.width = static_cast<uint32_t>(width);
  picture.height = static_cast<uint32_t>(height);
  picture.stride = (static_cast<std::size_t>(width) + 7) / 8;
  picture.bytes.assign(picture.stride * static_cast<std::size_t>(height), 0);
  uint8_t* row = picture.bytes.data();
  for (int y = height - 1; y >= 0; --y, row += picture.stride) {
    for (int x = 0; x < width; ++x) {
      if (fg_read_pixel(x, y) == fg_background)
        row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
  }
  return picture;
}

// libpng reports errors through these: no console noise (the caller shows its own
// message), and errors leave through the longjmp set up in encode_png.
[[noreturn]] void png_fail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void png_ignore_warning(png_structp, png_const_charp) {}

// Encodes the packed rows into `file`. No object with a destructor lives in this
// frame, and nothing set before setjmp is changed after it, so the longjmp taken on a
// libpng error is well defined and everything libpng allocated is released.
bool encode_png(FILE* file, const uint8_t* rows, uint32_t width, uint32_t height,
                std::size_t stride) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_ignore_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, rows + y * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Creates a new file beside `target` for writing (never an existing one); its name is
// returned in `temp_name`. Null on failure.
FILE* create_temp_beside(const std::string& target, std::string& temp_name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name = target + ".tmp" + std::to_string(static_cast<long>(getpid())) + "-" +
                std::to_string(attempt);
    const int fd = open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
      close(fd);
      unlink(temp_name.c_str());
    }
    return file;
  }
  return nullptr;
}

int write_png_file(const char* file_name) {
  if (file_name == nullptr || file_name[0] == '\0') return 0;
  const PackedPicture picture = pack_picture();
  if (picture.bytes.empty()) return 0;

  std::string temp_name;
  FILE* file = create_temp_beside(file_name, temp_name);
  if (file == nullptr) return 0;
  bool ok = encode_png(file, picture.bytes.data(), picture.width, picture.height, picture.stride);
  ok = std::fflush(file) == 0 && ok;
  ok = std::ferror(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (ok && std::rename(temp_name.c_str(), file_name) == 0) return 1;
  std::remove(temp_name.c_str());
  return 0;
}

#endif  // ZEMBRA_HAVE_PNG

}  // namespace

bool encode_png_in_memory(const uint8_t* rows, uint32_t width, uint32_t height,
                          std::size_t stride, std::string& out) {
#ifdef ZEMBRA_HAVE_PNG
  char* buffer = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) return false;
  const bool ok = encode_png(memory, rows, width, height, stride);
  const bool closed = std::fclose(memory) == 0;
  if (ok && closed) out.assign(buffer, size);
  std::free(buffer);
  return ok && closed;
#else
  (void)rows, (void)width, (void)height, (void)stride, (void)out;
  return false;
#endif
}

int write_png_image(const char* file_name) {
#ifdef ZEMBRA_HAVE_PNG
  try {
    return write_png_file(file_name);
  } catch (const std::bad_alloc&) {
    return 0;
  }
#else
  (void)file_name;
  return 0;
#endif
}

bool names_png_file(const char* file_name) {
  size_t n = std::strlen(file_name);
  return n >= 4 && strcasecmp(file_name + n - 4, ".png") == 0;
}

int write_picture(const char* file_name) {
  return names_png_file(file_name) ? write_png_image(file_name) : write_msp_image(file_name);
}
