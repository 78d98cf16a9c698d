#include "devices/row_packer.h"

#include <array>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "devices/graphics.h"

namespace {

// A device row keeps pixel x in bit (x mod 8), 1 = foreground; a packed row wants the
// leftmost pixel in the top bit and 1 = background: reverse the bits, invert them.
constexpr std::array<uint8_t, 256> make_row_to_file() {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    int reversed = 0;
    for (int k = 0; k < 8; ++k)
      if (v & (1 << k)) reversed |= 0x80 >> k;
    table[v] = static_cast<uint8_t>(~reversed & 0xFF);
  }
  return table;
}
constexpr std::array<uint8_t, 256> kRowToFile = make_row_to_file();

#ifdef __SSE2__
// Sixteen bytes: the bits of every byte reversed by swapping neighbours, pairs and
// nibbles, then inverted.
inline void flip16(const uint8_t* in, uint8_t* out) {
  const __m128i m1 = _mm_set1_epi8(0x55), m2 = _mm_set1_epi8(0x33), m4 = _mm_set1_epi8(0x0F);
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  v = _mm_or_si128(_mm_and_si128(_mm_srli_epi64(v, 1), m1),
                   _mm_slli_epi64(_mm_and_si128(v, m1), 1));
  v = _mm_or_si128(_mm_and_si128(_mm_srli_epi64(v, 2), m2),
                   _mm_slli_epi64(_mm_and_si128(v, m2), 2));
  v = _mm_or_si128(_mm_and_si128(_mm_srli_epi64(v, 4), m4),
                   _mm_slli_epi64(_mm_and_si128(v, m4), 4));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(v, _mm_set1_epi8(-1)));
}
#endif

void pack_row(int y, int width, uint8_t* out) {
  const size_t bytes = packed_row_bytes(width);
  // Rows hold exactly the foreground (1) and background (0) colours; when the two are
  // the same colour every pixel reads as background.
  const uint8_t* row =
      fg_graphics.foreground != fg_graphics.background ? fg_graphics.device->row_bits(y) : nullptr;
  if (row) {
    flip_row_bytes(row, bytes, out);
    if (width % 8 != 0) out[bytes - 1] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
    return;
  }
  std::memset(out, 0, bytes);
  for (int x = 0; x < width; ++x)
    if (fg_graphics.device->read_pixel(x, y) == fg_graphics.background)
      out[x >> 3] |= 0x80 >> (x & 7);
}

}  // namespace

void flip_row_bytes(const uint8_t* in, size_t bytes, uint8_t* out) {
  size_t b = 0;
#ifdef __SSE2__
  if (bytes >= 16) {
    for (; b + 16 <= bytes; b += 16) flip16(in + b, out + b);
    // The last sixteen bytes once more cover the rest: a byte done twice comes out
    // the same both times.
    if (b < bytes) flip16(in + bytes - 16, out + bytes - 16);
    return;
  }
#endif
  // Eight bytes at a time, as the table does one byte at a time.
  for (; b + 8 <= bytes; b += 8) {
    uint64_t v;
    std::memcpy(&v, in + b, 8);
    v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
    v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
    v = ~v;
    std::memcpy(out + b, &v, 8);
  }
  for (; b < bytes; ++b) out[b] = kRowToFile[in[b]];
}

std::unique_ptr<uint8_t[]> pack_picture(size_t lead, size_t& size, size_t row_lead) {
  const int width = fg_graphics.displaybox.x2 + 1;
  const int height = fg_graphics.displaybox.y2 + 1;
  const size_t stride = packed_row_bytes(width);
  size = lead + (row_lead + stride) * static_cast<size_t>(height);
  // Not cleared: the packed rows and their leads fill every byte after the lead.
  std::unique_ptr<uint8_t[]> picture(new (std::nothrow) uint8_t[size]);
  if (!picture) return nullptr;
  uint8_t* out = picture.get() + lead;
  for (int y = height - 1; y >= 0; --y, out += stride) {
    if (row_lead) {
      std::memset(out, 0, row_lead);
      out += row_lead;
    }
    pack_row(y, width, out);
  }
  return picture;
}
