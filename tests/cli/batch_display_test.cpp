// Batch runs need no display: memory of the default size, of a size FG_DISPLAY gives,
// or of a display mode's size when no window system can be reached.
#include <gtest/gtest.h>

#include "cli_support.h"

namespace {

const char* const kChart =
    "PARMS:V\nTITLE:Sales by region\nTITLEC:Quarter\nTITLEV:Units\nTITLEG:Region\n"
    "TITLEG:North\nTITLEG:South\n10,12:Q1\n11,OMIT:Q2\nYSCALE:ON\n";

struct Batch {
  RunResult result;
  MspPicture picture;
};

// A batch run of the chart to an MSP picture with the given FG_DISPLAY ("" for none)
// and no window system in reach.
Batch batch(const std::string& display) {
  RunOptions o;
  o.cwd = make_temp_dir();
  write_file(o.cwd + "/chart.txt", kChart);
  o.unset_env = {"WAYLAND_DISPLAY"};
  o.env = {"DISPLAY="};
  if (display.empty()) {
    o.unset_env.push_back("FG_DISPLAY");
    o.env.push_back("FG_DISPLAY=UNUSED");  // replaced by the unset below
  } else {
    o.env.push_back("FG_DISPLAY=" + display);
  }
  Batch b;
  b.result = run_zembra({"chart.txt", "out.msp"}, o);
  b.picture = load_msp(o.cwd + "/out.msp");
  return b;
}

}  // namespace

TEST(BatchDisplay, SizesAndModesWithoutAWindowSystem) {
  const Batch ram = batch("RAM");
  ASSERT_EQ(ram.result.status, 0) << ram.result.output;
  struct Case {
    std::string display;
    int width, height;
  } cases[] = {
      {"", 720, 348},
      {"RAM:1280x720", 1280, 720},
      {"ram:1920X1080", 1920, 1080},
      {"RAM:320x200", 320, 200},
      {"RAM:4096x4096", 4096, 4096},
      {"VGA12", 640, 480},
      {"HERC", 720, 348},
      {"CGAHIRES", 640, 200},
      {"vesa5", 1024, 768},
      // The terminal display shows nothing in a batch run: memory of its size.
      {"TERM", 720, 348},
      {"term:1024x768", 1024, 768},
      {"Term:VGA12", 640, 480},
  };
  for (const auto& c : cases) {
    const Batch b = batch(c.display);
    EXPECT_EQ(b.result.status, 0) << c.display << b.result.output;
    EXPECT_EQ(b.result.output, "") << c.display;
    EXPECT_EQ(b.picture.width, c.width) << c.display;
    EXPECT_EQ(b.picture.height, c.height) << c.display;
    EXPECT_EQ(b.picture.bytes.size(), 32u + (c.width + 7) / 8 * static_cast<size_t>(c.height))
        << c.display;
  }
  // The default, and the Hercules mode's size and 9 x 14 cell, draw what RAM draws.
  EXPECT_EQ(batch("").picture.bytes, ram.picture.bytes);
  EXPECT_EQ(batch("HERC").picture.bytes, ram.picture.bytes);
  EXPECT_EQ(batch("RAM:720x348").picture.bytes, ram.picture.bytes);
  EXPECT_EQ(batch("TERM").picture.bytes, ram.picture.bytes);
}

TEST(BatchDisplay, SizesOutsideTheRangeGetTheDeviceChoiceMessage) {
  const std::string help = read_file(fixture("display_help.txt"));
  ASSERT_FALSE(help.empty());
  for (const char* display :
       {"RAM:319x200", "RAM:320x199", "RAM:4097x300", "RAM:300x4097", "RAM:1280", "RAM:x720",
        "RAM:1280x720x", "RAM:-1280x720", "RAM: 1280x720", "RAM:", "RAM:0x0", "RAM:99999999999x720",
        "TERM:319x200", "TERM:", "TERM:NOSUCHBOARD", "TERM:1280"}) {
    const Batch b = batch(display);
    EXPECT_EQ(b.result.status, 1) << display;
    // The allowed sizes first, then the display help text.
    const std::string range =
        std::string("FG_DISPLAY=") + display +
        (display[0] == 'R' ? ": the size must be " : ": give a display mode name or ") +
        "WIDTHxHEIGHT, from 320x200 to 4096x4096\n";
    EXPECT_EQ(b.result.output, "Fatal error in ZEMBRA\n\n" + range + help + "\n") << display;
    EXPECT_TRUE(b.picture.bytes.empty()) << display;
  }
}
