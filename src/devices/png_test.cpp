/*
 * Tests write_png_image by reading its files back. A Python PIL script decodes them, and the tests
 * compare the picture with known pixels and with the MSP file of the same drawing. They also check
 * that a file is replaced whole, that failures leave nothing behind, and that a write cut short
 * keeps the earlier file. Each test runs in its own temporary directory named from the process id
 * and test name, and TearDown shuts the device down and removes the directory. Builds without PNG
 * support only check for failure.
 */
#include "devices/png.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "devices/msp.h"

namespace fs = std::filesystem;

namespace {

#ifdef ZEMBRA_HAVE_PNG

// A small device with an odd width, so that rows end in a part-used byte. Colour 0 is
// the background; pixels hold any colour so that "not background" is tested, not
// "equals foreground".
class GridDevice : public Device {
 public:
  // Pixels are stored row by row at y * width + x; the height only sizes the vector.
  GridDevice(int width, int height) : width_(width), pixels_(width * height, Colour::background) {}
  Colour read_pixel(int x, int y) override { return pixels_[y * width_ + x]; }
  void write_pixel(Colour colour, PixelMode, int x, int y) override {
    pixels_[y * width_ + x] = colour;
  }

 private:
  int width_;
  std::vector<Colour> pixels_;
};

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes a PNG with Python's imaging library (an independent reader) and returns
// "<mode> <width> <height>\n" followed by the picture top row first, '#' for black
// and '.' for white; the decoded rows packed one bit per pixel go to `packed_out`.
std::string decode_with_pil(const fs::path& png, const fs::path& packed_out) {
  // The script and its text output go beside the PNG, so TearDown removes them with the directory.
  const fs::path script = png.parent_path() / "decode.py";
  const fs::path text_out = png.parent_path() / "decoded.txt";
  std::ofstream(script) << "import sys\n"
                           "from PIL import Image\n"
                           "im = Image.open(sys.argv[1])\n"
                           "im.load()\n"
                           "w, h = im.size\n"
                           "g = im.convert('L')\n"
                           "rows = [''.join('#' if g.getpixel((x, y)) == 0 else '.'\n"
                           "                for x in range(w)) for y in range(h)]\n"
                           "open(sys.argv[2], 'w').write('%s %d %d\\n' % (im.mode, w, h)\n"
                           "                             + '\\n'.join(rows) + '\\n')\n"
                           "open(sys.argv[3], 'wb').write(im.convert('1').tobytes())\n";
  // Each path is single-quoted on the shell command line.
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + png.string() +
                              "' '" + text_out.string() + "' '" + packed_out.string() + "'";
  // Any non-zero exit gives a string no expected picture can equal, so the comparison fails.
  if (std::system(command.c_str()) != 0) return "decoder failed";
  return read_bytes(text_out);
}

class PngWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zembra_png_" + std::to_string(static_cast<long>(getpid())) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fg_shutdown();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// Device y 3 is the top row, so the expected rows run from y 3 down to y 0; at 11 pixels wide, x 8
// to 10 fall in a second, part-used byte.
TEST_F(PngWriter, OddWidthPictureDecodesTopRowFirstWithBackgroundWhite) {
  fg_install(std::make_unique<GridDevice>(11, 4), Box{0, 0, 10, 3}, Box{0, 0, 8, 13},
             Colour::background, Colour::foreground, 99);
  fg_write_pixel(Colour::foreground, PixelMode::replace, 0, 3);   // top left
  fg_write_pixel(Colour::foreground, PixelMode::replace, 10, 0);  // bottom right, in the last byte
  fg_write_pixel(static_cast<Colour>(7), PixelMode::replace, 8, 2);  // another colour is black too
  fg_write_pixel(Colour::foreground, PixelMode::replace, 4, 1);

  const fs::path png = dir_ / "grid.png";
  ASSERT_EQ(write_png_image(png.c_str()), 1);
  EXPECT_EQ(decode_with_pil(png, dir_ / "packed.bin"),
            "1 11 4\n"
            "#..........\n"
            "........#..\n"
            "....#......\n"
            "..........#\n");

  // One bit per pixel, greyscale: IHDR bit depth 1, colour type 0.
  const std::string bytes = read_bytes(png);
  // A PNG signature is 8 bytes, then IHDR's length (4) and type at 12, width at 16, height at 20,
  // bit depth at 24 and colour type at 25.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(bytes[24], 1);
  EXPECT_EQ(bytes[25], 0);
}

// The RAM device is 720 by 348, so an MSP file is a 32-byte header and 348 rows of 90 bytes, and
// the PNG decoded to one bit per pixel must match it row for row.
TEST_F(PngWriter, RowsMatchTheMspPictureOfTheSameDrawing) {
  ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
  fg_fill_box(fg_graphics.background, PixelMode::replace, fg_graphics.displaybox);
  fg_write_pixel(fg_graphics.foreground, PixelMode::replace, 0, MY_YMAX);
  fg_write_pixel(fg_graphics.foreground, PixelMode::replace, MY_XMAX, 0);
  fg_draw_line(fg_graphics.foreground, PixelMode::replace, LineStyle::solid,
               Segment{10, 20, 600, 300}, fg_graphics.displaybox);
  fg_fill_box(fg_graphics.foreground, PixelMode::replace, Box{100, 100, 140, 130});
  fg_draw_string(fg_graphics.foreground, PixelMode::replace, 0, 200, 50, "PNG 123",
                 fg_graphics.displaybox);

  const fs::path png = dir_ / "chart.png";
  const fs::path msp = dir_ / "chart.msp";
  ASSERT_EQ(write_png_image(png.c_str()), 1);
  ASSERT_EQ(write_msp_image(msp.c_str()), 1);

  const fs::path packed = dir_ / "packed.bin";
  const std::string decoded = decode_with_pil(png, packed);
  EXPECT_EQ(decoded.substr(0, decoded.find('\n')), "1 720 348");
  const std::string msp_bytes = read_bytes(msp);
  ASSERT_EQ(msp_bytes.size(), 32u + 348u * 90u);
  const std::string msp_rows = msp_bytes.substr(32);
  const std::string png_rows = read_bytes(packed);
  ASSERT_EQ(png_rows.size(), msp_rows.size());
  for (int row = 0; row < 348; ++row) {
    ASSERT_EQ(png_rows.substr(row * 90, 90), msp_rows.substr(row * 90, 90))
        << "rows differ at device y = " << (MY_YMAX - row);
  }
  // Leftmost pixel black (0) and the next seven white gives 0x7F.
  EXPECT_EQ(static_cast<unsigned char>(png_rows[0]), 0x7Fu);  // drawn pixel at (0, y2)
}

TEST_F(PngWriter, ReplacesAnEarlierFileAndLeavesNoTemporaryFile) {
  ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
  const fs::path png = dir_ / "out.png";
  std::ofstream(png) << "an older file";
  ASSERT_EQ(write_png_image(png.c_str()), 1);
  // The PNG signature holds "PNG" at offsets 1 to 3.
  EXPECT_EQ(read_bytes(png).substr(1, 3), "PNG");
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"out.png"});
}

// The first write comes before any device is installed; the later ones fail on a missing
// directory, an empty name and a directory name.
TEST_F(PngWriter, FailuresReturnZeroAndCreateNothing) {
  const fs::path png = dir_ / "nothing.png";
  EXPECT_EQ(write_png_image(png.c_str()), 0);  // no device running
  EXPECT_FALSE(fs::exists(png));

  ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
  const fs::path missing_dir = dir_ / "no such directory" / "out.png";
  EXPECT_EQ(write_png_image(missing_dir.c_str()), 0);
  EXPECT_EQ(write_png_image(""), 0);
  EXPECT_EQ(write_png_image(dir_.c_str()), 0);  // a directory cannot be replaced by a file
  EXPECT_TRUE(fs::is_directory(dir_));
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A fixed pseudo-random pattern sets about half the pixels, so the output cannot compress below
// the limit.
TEST_F(PngWriter, AWriteThatFailsPartWayKeepsTheEarlierFile) {
  ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
  // A noisy picture compresses badly, so the file outgrows the size limit below while
  // libpng is still writing rows.
  unsigned state = 12345;
  for (int y = 0; y <= MY_YMAX; ++y) {
    for (int x = 0; x <= MY_XMAX; ++x) {
      state = state * 1103515245u + 12345u;
      if ((state >> 16) & 1) fg_write_pixel(fg_graphics.foreground, PixelMode::replace, x, y);
    }
  }
  const fs::path png = dir_ / "kept.png";
  std::ofstream(png) << "an older file";

  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  small.rlim_cur = 6000;
  // Ignoring SIGXFSZ makes the oversized write fail with an error instead of ending the process;
  // the limit and the handler are put back before any check.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = write_png_image(png.c_str());
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(result, 0);
  EXPECT_EQ(read_bytes(png), "an older file");
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"kept.png"});
}

#else

// Without PNG support the writer fails and must not create the file.
TEST(PngWriter, ReportsFailureWithoutPngSupport) {
  ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
  EXPECT_EQ(write_png_image("never.png"), 0);
  fg_shutdown();
  EXPECT_FALSE(std::filesystem::exists("never.png"));
}

#endif

}  // namespace
