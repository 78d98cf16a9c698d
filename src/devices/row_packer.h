// The row packer: the current device's picture as picture files store it, shared by
// the MSP and PNG writers. One bit per pixel, rows from the top of the display down,
// the leftmost pixel in the most significant bit, 1 for a background pixel and 0 for
// any other colour; the unused low bits of a row's last byte are 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Bytes in one packed row of a picture `width` pixels wide.
constexpr std::size_t packed_row_bytes(int width) {
  return (static_cast<std::size_t>(width) + 7) / 8;
}

// The whole display box of the running device packed into a new buffer of
// `lead` + (`row_lead` + packed_row_bytes(width)) * height bytes (its size put in
// `size`), the rows after the first `lead` bytes, which are left for the caller's
// header and not cleared, each row behind `row_lead` bytes of 0 (a PNG's filter
// bytes). Reads the device's rows when it offers them, else pixel by pixel. Null
// when memory runs out. Needs a running device.
std::unique_ptr<uint8_t[]> pack_picture(std::size_t lead, std::size_t& size,
                                        std::size_t row_lead = 0);

// One device row's bytes as a packed row stores them: each byte's bits reversed (the
// device keeps pixel x in bit x mod 8) and inverted (the device's 1 is foreground).
// `in` and `out` do not overlap.
void flip_row_bytes(const uint8_t* in, std::size_t bytes, uint8_t* out);
