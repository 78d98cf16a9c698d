#include "devices/png.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "devices/graphics.h"
#include "devices/row_deflate.h"
#include "devices/row_packer.h"
#include "platform/safe_file.h"

#ifdef ZEMBRA_HAVE_PNG
#include <png.h>
#endif

namespace {

#ifdef ZEMBRA_HAVE_PNG

// libpng reports errors through these: no console noise (the caller shows its own
// message), and errors leave through the longjmp set up in write_png_stream.
[[noreturn]] void png_fail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void png_ignore_warning(png_structp, png_const_charp) {}

// Writes a PNG of the given size and depth whose IDAT chunks carry `idat` (the
// compressed rows) into `file`. No object with a destructor lives in this frame, and
// nothing set before setjmp is changed after it, so the longjmp taken on a libpng
// error is well defined and everything libpng allocated is released.
bool write_png_stream(FILE* file, uint32_t width, uint32_t height, int bit_depth,
                      const PictureText* text, const std::string& idat) {
  // The text chunks, set up before setjmp: plain records pointing into `text`.
  png_text chunks[2] = {};
  int chunk_count = 0;
  if (text != nullptr) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"Title", &text->title}, {"Description", &text->description}};
    for (const auto& [key, value] : fields) {
      if (value->empty()) continue;
      png_text& chunk = chunks[chunk_count++];
      chunk.compression = PNG_ITXT_COMPRESSION_NONE;
      chunk.key = const_cast<char*>(key);
      chunk.text = const_cast<char*>(value->c_str());
      chunk.itxt_length = value->size();
      chunk.lang = const_cast<char*>("");
      chunk.lang_key = const_cast<char*>("");
    }
  }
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
  png_set_IHDR(png, info, width, height, bit_depth, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (chunk_count > 0) png_set_text(png, info, chunks, chunk_count);
  png_write_info(png, info);
  // The pixels, compressed by our own row compressor (a chart's rows cost a fraction
  // of a general compressor's time), in IDAT chunks of at most 1 MB.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  for (std::size_t at = 0; at < idat.size(); at += kChunk)
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"),
                    reinterpret_cast<png_const_bytep>(idat.data()) + at,
                    std::min(kChunk, idat.size() - at));
  png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
  png_write_flush(png);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Encodes the rows (`stride` bytes apart) into `file`.
bool encode_png(FILE* file, const uint8_t* rows, uint32_t width, uint32_t height,
                std::size_t stride, int bit_depth) {
  const std::size_t row_bytes = (static_cast<std::size_t>(width) * bit_depth + 7) / 8;
  std::string lines;
  lines.reserve((row_bytes + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    lines.push_back('\0');  // filter: none
    lines.append(reinterpret_cast<const char*>(rows) + y * stride, row_bytes);
  }
  std::string idat;
  deflate_lines(reinterpret_cast<const uint8_t*>(lines.data()), row_bytes + 1, height, idat);
  return write_png_stream(file, width, height, bit_depth, nullptr, idat);
}

int write_png_file(const char* file_name, const PictureText* text) {
  if (file_name == nullptr || file_name[0] == '\0' || fg_graphics.device == nullptr ||
      fg_graphics.displaybox.x2 < 0 || fg_graphics.displaybox.y2 < 0) {
    errno = EINVAL;
    return 0;
  }
  const auto width = static_cast<uint32_t>(fg_graphics.displaybox.x2 + 1);
  const auto height = static_cast<uint32_t>(fg_graphics.displaybox.y2 + 1);
  const std::size_t line = packed_row_bytes(static_cast<int>(width)) + 1;
  size_t size = 0;
  // Each row behind its filter byte (none), as the compressor takes them.
  std::unique_ptr<uint8_t[]> lines = pack_picture(0, size, 1);
  if (!lines) {
    errno = ENOMEM;
    return 0;
  }
  std::string idat;
  deflate_lines(lines.get(), line, height, idat);
  lines.reset();

  const int error = write_file_safely(
      file_name, [&](FILE* file) { return write_png_stream(file, width, height, 1, text, idat); });
  errno = error;
  return error == 0 ? 1 : 0;
}

#endif  // ZEMBRA_HAVE_PNG

}  // namespace

bool encode_png_in_memory(const uint8_t* rows, uint32_t width, uint32_t height, std::size_t stride,
                          std::string& out, int bit_depth) {
#ifdef ZEMBRA_HAVE_PNG
  char* buffer = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) return false;
  const bool ok = encode_png(memory, rows, width, height, stride, bit_depth);
  const bool closed = std::fclose(memory) == 0;
  if (ok && closed) out.assign(buffer, size);
  std::free(buffer);
  return ok && closed;
#else
  (void)rows, (void)width, (void)height, (void)stride, (void)out, (void)bit_depth;
  return false;
#endif
}

int write_png_image(const char* file_name, const PictureText* text) {
#ifdef ZEMBRA_HAVE_PNG
  try {
    return write_png_file(file_name, text);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return 0;
  }
#else
  (void)file_name, (void)text;
  errno = ENOTSUP;
  return 0;
#endif
}
