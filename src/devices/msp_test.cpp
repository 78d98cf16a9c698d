/*
 * Tests write_msp_image on the 720 by 348 RAM device: the header words and their checksum, the
 * file size, where each pixel lands and what its bit means, what a failed save leaves behind, and
 * agreement with an independent reader. It also checks flip_row_bytes against a byte-by-byte
 * reference. Each Msp test works in its own temporary directory, which TearDown empties and
 * removes.
 */
#include "devices/msp.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "devices/row_packer.h"
#include "devices/test_support.h"
#include "platform/safe_file.h"

namespace {

// Reads a whole file as bytes; a path that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Header word n of the file, low byte first, the way put_word stores it.
uint16_t word(const std::string& file, int n) {
  return static_cast<uint16_t>(static_cast<uint8_t>(file[2 * n]) |
                               static_cast<uint8_t>(file[2 * n + 1]) << 8);
}

class Msp : public RamTest {
 protected:
  void SetUp() override {
    RamTest::SetUp();
    // mkdtemp fills in the XXXXXX in place, so tmpl then holds the new directory's path.
    char tmpl[] = "/tmp/zembra-msp-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Clears any injected save fault first, so it cannot reach the next test.
    set_save_fault_for_testing(SaveFault::none);
    for (const std::string& name : entries()) std::remove((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
    RamTest::TearDown();
  }
  // Names in the directory, without . and .., so tests can check that no temporary file is left
  // behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
          out.push_back(e->d_name);
      closedir(d);
    }
    return out;
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(Msp, BlankPictureHeaderAndSize) {
  ASSERT_EQ(write_msp_image(path("blank.msp").c_str()), 1);
  const std::string file = slurp(path("blank.msp"));
  // 32 header bytes plus 348 rows of 720 / 8 = 90 bytes: 32 + 31320 = 31352.
  ASSERT_EQ(file.size(), 31352u);
  const uint16_t header[16] = {
      0x6144, 0x4D6E, 720, 348, 1, 1, 0, 0, 0, 0, 0, 0, 0x6144 ^ 0x4D6E ^ 720 ^ 348, 0, 0, 0};
  uint16_t all = 0;
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(word(file, n), header[n]) << "word " << n;
    all ^= word(file, n);
  }
  // Words 4 and 5 are both 1 and word 12 is the XOR of words 0 to 3, so the 16 words XOR to zero.
  EXPECT_EQ(all, 0);
  EXPECT_EQ(file.substr(0, 4), "DanM");
  // On a blank picture every row byte is 0xFF, because a set bit is a background pixel.
  EXPECT_EQ(file.find_first_not_of('\xFF', 32), std::string::npos);
  EXPECT_EQ(entries(), std::vector<std::string>{"blank.msp"});  // no temporary left
}

// The file's rows run from y = 347 down to y = 0, so pixel (x, y) is bit 7 - x % 8 of byte 32 +
// (347 - y) * 90 + x / 8, and a drawn pixel clears that bit.
TEST_F(Msp, RowsRunTopDownWithTheLeftmostPixelHighest) {
  set(0, 347);   // top left: first row, first byte, top bit
  set(719, 0);   // bottom right: last byte, lowest bit
  set(10, 346);  // second row, byte 1, bit 5 from the top
  ASSERT_EQ(write_msp_image(path("p.msp").c_str()), 1);
  const std::string file = slurp(path("p.msp"));
  ASSERT_EQ(file.size(), 31352u);
  // (0, 347) clears bit 7 of the first row byte, so 0xFF becomes 0x7F.
  EXPECT_EQ(static_cast<uint8_t>(file[32]), 0x7F);
  // (10, 346) is row 1, byte 10 / 8 = 1, bit 7 - 2 = 5 cleared, which gives 0xDF.
  EXPECT_EQ(static_cast<uint8_t>(file[32 + 90 + 1]), 0xDF);
  // (719, 0) is byte 32 + 347 * 90 + 89 = 31351, the last byte, with bit 0 cleared.
  EXPECT_EQ(static_cast<uint8_t>(file[31351]), 0xFE);
  std::string rest = file;
  // With those three bytes set back to 0xFF, every row byte must be 0xFF again, so no other pixel
  // changed.
  rest[32] = rest[32 + 90 + 1] = rest[31351] = '\xFF';
  EXPECT_EQ(rest.find_first_not_of('\xFF', 32), std::string::npos);
}

TEST_F(Msp, EveryRowBitIsThePixelReadBack) {
  // A fixed seed keeps the scattered pixels the same from run to run.
  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i)
    set(static_cast<int>(random() % 720), static_cast<int>(random() % 348));
  ASSERT_EQ(write_msp_image(path("p.msp").c_str()), 1);
  const std::string file = slurp(path("p.msp"));
  ASSERT_EQ(file.size(), 31352u);
  int wrong = 0;
  for (int y = 0; y < 348; ++y)
    for (int x = 0; x < 720; ++x) {
      const uint8_t byte = static_cast<uint8_t>(file[32 + (347 - y) * 90 + x / 8]);
      const bool background = (byte >> (7 - x % 8)) & 1;
      // Counts each pixel whose file bit disagrees with whether fg_read_pixel returns the
      // background colour.
      wrong += background != (fg_read_pixel(x, y) == fg_graphics.background);
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Msp, FailedWritesReturnZeroAndKeepTheEarlierFile) {
  const std::string earlier = "an earlier picture";
  spit(path("keep.msp"), earlier);
  set(5, 5);
  // Each injected fault must make the save return 0 with errno set, keep the earlier contents and
  // leave no temporary file in the directory.
  for (SaveFault fault :
       {SaveFault::create, SaveFault::write, SaveFault::sync, SaveFault::rename}) {
    const int n = static_cast<int>(fault);
    set_save_fault_for_testing(fault);
    EXPECT_EQ(write_msp_image(path("keep.msp").c_str()), 0) << "fault " << n;
    EXPECT_NE(errno, 0) << "fault " << n;
    EXPECT_EQ(slurp(path("keep.msp")), earlier) << "fault " << n;
    EXPECT_EQ(entries(), std::vector<std::string>{"keep.msp"}) << "fault " << n;
  }
  set_save_fault_for_testing(SaveFault::none);
  // A missing parent directory, a directory as the target, an empty name and a null name must each
  // return 0.
  EXPECT_EQ(write_msp_image((dir_ + "/no/such/dir/x.msp").c_str()), 0);
  EXPECT_EQ(write_msp_image(dir_.c_str()), 0);  // a directory cannot be replaced
  EXPECT_EQ(write_msp_image(""), 0);
  EXPECT_EQ(write_msp_image(nullptr), 0);
  // A good write replaces the file whole.
  EXPECT_EQ(write_msp_image(path("keep.msp").c_str()), 1);
  EXPECT_EQ(slurp(path("keep.msp")).size(), 31352u);
  EXPECT_EQ(entries(), std::vector<std::string>{"keep.msp"});
}

// Runs without the RamTest fixture and expects the writer to return 0.
TEST(MspNoDevice, NothingToWrite) {
  EXPECT_EQ(write_msp_image("/tmp/zembra-never.msp"), 0);
}

TEST_F(Msp, AnIndependentReaderSeesTheSamePixels) {
  // Skipped unless python3 can import PIL, whose MSP reader is separate from this writer.
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-pil is not installed";
  fg_draw_line(Colour::foreground, PixelMode::replace, LineStyle::solid, {0, 0, 719, 347},
               fg_graphics.displaybox);
  fg_draw_box(Colour::foreground, PixelMode::replace, static_cast<LineStyle>(3), {10, 20, 300, 200},
              fg_graphics.displaybox);
  fg_draw_string(Colour::foreground, PixelMode::replace, 0, 400, 300, "MSP 1.0",
                 fg_graphics.displaybox);
  fg_fill_box(Colour::foreground, PixelMode::replace, {700, 0, 719, 9});
  ASSERT_EQ(write_msp_image(path("pil.msp").c_str()), 1);
  // The reader prints '#' for black (drawn) and '.' for white, top row first.
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "im = Image.open(sys.argv[1])\n"
      "assert im.format == 'MSP' and im.mode == '1' and im.size == (720, 348), im\n"
      "px = im.load()\n"
      "out = open(sys.argv[2], 'w')\n"
      "for y in range(348):\n"
      "    out.write(''.join('.' if px[x, y] else '#' for x in range(720)) + '\\n')\n";
  spit(path("read.py"), script);
  const std::string command =
      "/usr/bin/python3 " + path("read.py") + " " + path("pil.msp") + " " + path("pil.txt");
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The reader's text must equal picture() of the display box exactly, pixel for pixel.
  EXPECT_TRUE(slurp(path("pil.txt")) == picture(fg_graphics.displaybox));
}

// The word-wide row flip against one byte at a time, at every length and alignment
// (lengths past 16 end with an overlapping block).
TEST(RowFlip, EveryLengthAndAlignmentMatchesByteByByte) {
  std::mt19937 rng(1234);
  std::vector<uint8_t> in(200), out(200), want(200);
  for (size_t bytes = 0; bytes <= 100; ++bytes) {
    for (size_t shift = 0; shift < 16; ++shift) {
      for (auto& b : in) b = static_cast<uint8_t>(rng());
      // The expected output is each source byte with its bits reversed and then inverted; shift
      // and 15 - shift vary the source and destination alignments over 16 offsets.
      for (size_t k = 0; k < bytes; ++k) {
        uint8_t r = 0;
        for (int bit = 0; bit < 8; ++bit)
          if (in[shift + k] & (1 << bit)) r = static_cast<uint8_t>(r | (0x80 >> bit));
        want[k] = static_cast<uint8_t>(~r);
      }
      // 0xA5 fills the output as a sentinel, so any byte written outside the row shows up.
      std::fill(out.begin(), out.end(), 0xA5);
      flip_row_bytes(in.data() + shift, bytes, out.data() + (15 - shift));
      for (size_t k = 0; k < bytes; ++k)
        ASSERT_EQ(out[15 - shift + k], want[k]) << bytes << " bytes, byte " << k;
      // Nothing outside the row is written.
      for (size_t k = 0; k < 15 - shift; ++k) ASSERT_EQ(out[k], 0xA5);
      for (size_t k = 15 - shift + bytes; k < out.size(); ++k) ASSERT_EQ(out[k], 0xA5);
    }
  }
}

}  // namespace
