// The row compressor against zlib's inflater: random pictures made of what charts are
// made of (blank rows, repeated rows, runs, hatching, noise) must come out of inflate
// byte for byte, behind their filter bytes, with a correct Adler-32 sum.
#include "devices/row_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The rows as PNG's inflated stream holds them: a filter byte 0 before each row.
std::string filtered(const std::vector<uint8_t>& rows, size_t stride, size_t height) {
  std::string out;
  for (size_t y = 0; y < height; ++y) {
    out.push_back('\0');
    out.append(reinterpret_cast<const char*>(rows.data() + y * stride), stride);
  }
  return out;
}

std::string inflated(const std::string& stream, size_t expected) {
  std::string out(expected + 1, '\0');
  uLongf size = static_cast<uLongf>(out.size());
  const int status =
      uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  if (status != Z_OK) return "inflate failed: " + std::to_string(status);
  out.resize(size);
  return out;
}

// A picture whose rows are, at random, blank, a copy of a row a few rows up, a run of
// one byte with a few bytes changed, a hatch row, or noise.
std::vector<uint8_t> chart_like(std::mt19937& rng, size_t stride, size_t height) {
  std::vector<uint8_t> rows(stride * height);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = &rows[y * stride];
    switch (pick(6)) {
      case 0:
        std::fill(row, row + stride, 0xFF);
        break;
      case 1: {
        const size_t up = std::min<size_t>(y, static_cast<size_t>(1 << pick(4)));
        if (up) std::copy(row - up * stride, row - up * stride + stride, row);
        break;
      }
      case 2:
        std::fill(row, row + stride, static_cast<uint8_t>(rng()));
        for (int k = pick(4); k > 0; --k) row[rng() % stride] = static_cast<uint8_t>(rng());
        break;
      case 3: {
        static const uint8_t hatch[4] = {0x33, 0x66, 0xCC, 0x99};
        std::fill(row, row + stride, hatch[y % 4]);
        break;
      }
      case 4:
        for (size_t k = 0; k < stride; ++k) row[k] = static_cast<uint8_t>(rng() & (rng() | 0x0F));
        break;
      default:
        if (y) std::copy(row - stride, row, row);
        row[rng() % stride] ^= static_cast<uint8_t>(1u << pick(8));
        break;
    }
  }
  return rows;
}

TEST(RowDeflate, RandomPicturesInflateToTheirRows) {
  std::mt19937 rng(29);
  // Narrow rows too short for a row match, rows past the window, and enough rows for
  // several blocks.
  const std::pair<size_t, size_t> sizes[] = {{1, 1},    {1, 40},    {2, 7},     {3, 500},
                                             {90, 348}, {512, 300}, {40000, 3}, {7, 30000}};
  for (const auto& [stride, height] : sizes) {
    for (int round = 0; round < 4; ++round) {
      const std::vector<uint8_t> rows = chart_like(rng, stride, height);
      const std::string expected = filtered(rows, stride, height);
      std::string stream;
      deflate_lines(reinterpret_cast<const uint8_t*>(expected.data()), stride + 1, height, stream);
      ASSERT_EQ(inflated(stream, expected.size()), expected)
          << "stride " << stride << ", height " << height << ", round " << round;
    }
  }
}

TEST(RowDeflate, BlankPictureTakesUnderAHundredthOfItsRows) {
  // 4096 blank rows of 512 bytes: the first row's codes, then a match every 258 bytes.
  const size_t stride = 512, height = 4096;
  const std::string lines = filtered(std::vector<uint8_t>(stride * height, 0xFF), stride, height);
  std::string stream;
  deflate_lines(reinterpret_cast<const uint8_t*>(lines.data()), stride + 1, height, stream);
  EXPECT_EQ(inflated(stream, lines.size()), lines);
  EXPECT_LT(stream.size(), lines.size() / 100);
}

}  // namespace
