#include "shell/usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "devices/picture_file.h"

// The text is printed on plain terminals: every line must fit 80 columns and the
// text must end its last line.
TEST(Usage, FitsAnEightyColumnTerminal) {
  const std::string text = USAGE_TEXT;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
  }
}

// The usage text, the batch run and the files menu share one rule for picture names;
// the names the text shows are read by it as the text says.
TEST(Usage, PictureNamesFollowTheOneRule) {
  const std::string text = USAGE_TEXT;
  EXPECT_NE(text.find("ending in .SVG or .PDF, containing .MSP, or ending in .PNG\n(in any case)"),
            std::string::npos);
  const struct {
    const char* name;
    PictureFormat format;
  } cases[] = {
      {"pic.msp", PictureFormat::msp},    {"picture.png", PictureFormat::png},
      {"keys.txt", PictureFormat::none},  {"OUT.MSPX", PictureFormat::msp},
      {"a.Png", PictureFormat::png},      {"a.png.txt", PictureFormat::none},
      {"a.msp.png", PictureFormat::msp},  {"png", PictureFormat::none},
      {".png", PictureFormat::png},       {"", PictureFormat::none},
      {"a.JPG", PictureFormat::refused},  {"a.msp.jpeg", PictureFormat::refused},
      {"a.tiff", PictureFormat::refused}, {"a.Ps", PictureFormat::refused},
      {"a.eps.txt", PictureFormat::none}, {"maps", PictureFormat::none},
      {"a.svg", PictureFormat::svg},      {"A.SVG", PictureFormat::svg},
      {"a.Pdf", PictureFormat::pdf},      {"a.msp.svg", PictureFormat::svg},
      {"a.svg.msp", PictureFormat::msp},  {"svg", PictureFormat::none},
      {"a.pdf.txt", PictureFormat::none}, {"a.svgz", PictureFormat::none},
  };
  for (const auto& c : cases) EXPECT_EQ(picture_format(c.name), c.format) << c.name;
}
