// Interactive runs driven by keystroke scripts: what the menus leave behind in the
// files a user saves from them.
#include <gtest/gtest.h>

#include <string>

#include "cli_support.h"

namespace {

const std::string CHART_FILE = "chart.txt";

struct Session {
  std::string dir;
  RunResult result;
  // The text of a file the run made; an empty text (and a failure) when it is missing.
  std::string file(const std::string& name) const {
    EXPECT_TRUE(file_exists(dir + "/" + name)) << name << " was not written";
    return file_exists(dir + "/" + name) ? read_file(dir + "/" + name) : "";
  }
};

// The regions chart (three columns North, South, West; four quarters) with `extra`
// setting lines appended.
std::string regions_chart(const std::string& extra = "") {
  return read_file(fixture("menus/regions.txt")) + extra;
}

// Runs `zembra chart.txt keys.txt` with the script.
Session run_script(const std::string& chart, const std::string& script,
                   const std::string& stdin_text = "") {
  Session s;
  s.dir = make_temp_dir();
  write_file(s.dir + "/" + CHART_FILE, chart);
  write_file(s.dir + "/keys.txt", script);
  RunOptions options;
  options.cwd = s.dir;
  options.stdin_text = stdin_text;
  s.result = run_zembra({CHART_FILE, "keys.txt"}, options);
  return s;
}

// The picture a batch run makes of `chart`.
std::string batch_picture(const std::string& chart) {
  const std::string dir = make_temp_dir();
  write_file(dir + "/" + CHART_FILE, chart);
  RunOptions options;
  options.cwd = dir;
  RunResult r = run_zembra({CHART_FILE, "out.msp"}, options);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(file_exists(dir + "/out.msp"));
  return read_file(dir + "/out.msp");
}

// Script lines that save the picture as pic.msp from the files menu and close it.
const std::string SAVE_PICTURE = "F1\npic.msp\n\n";
// Script lines that save the description as out.txt and close the files menu.
const std::string SAVE_TEXT = "F2\nout.txt\n\n";

bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(Menus, SavedPictureHoldsTheChartAndKeyButNoMenu) {
  Session s = run_script(regions_chart(), SAVE_PICTURE + "Q\n");
  ASSERT_EQ(s.result.status, 0) << s.result.output;
  const std::string saved = s.file("pic.msp");
  EXPECT_EQ(saved, batch_picture(regions_chart()));
  MspPicture pic = load_msp(s.dir + "/pic.msp");
  // Key box at KEYPOS 2 on this device: (513, 196, 621, 294).
  EXPECT_TRUE(pic.drawn(513, 196));
  EXPECT_TRUE(pic.drawn(621, 294));
}

TEST(Menus, CommandsGiveTheSamePictureAsTheSettingInTheFile) {
  struct Case {
    const char* name;
    std::string keys;
    std::string setting;  // appended to the chart for the batch picture
  } cases[] = {
      {"scatter", "S\n", "PARMS:S\n"},
      {"line lower case", "l\n", "PARMS:L\n"},
      {"bars again", "SV\n", ""},
      {"3d", "3\n", "THREED:ON\n"},
      {"3d twice", "3\n3\n", ""},
      {"axes toggles", "A136\n", "XAXIS:OFF\nXTICKS:OFF\nYSCALE:ON\n"},
      {"axes toggled twice", "A11\n", ""},
      {"escape ignored in a toggle menu", "A^2\n", "YAXIS:OFF\n"},
      {"titles toggles", "T24\n", "YTITLE:OFF\nMAINTITLE:OFF\n"},
      {"key off", "K1\n", "KEY:OFF\n"},
      {"key moved after a refused 7", "K2\n7\nx\n4\n\n", "KEYPOS:4\n"},
      {"shading 10", "K3\n10\n\n", "SHADE:10\n"},
      {"shading 0 after 11", "K3\n11\nx\n0\n\n", "SHADE:0\n"},
      {"layout, escape and enter ignored", "D^_2\n", "DATATYPE:GCR\n"},
      {"exchange", "X\n", "DATATYPE:GCR\n"},
      {"exchange twice", "XX\n", ""},
      {"rescale", "A7\n0,20,5\n-5,40,10\n\n",
       "MINX:0\nMAXX:20\nXINC:5\nMINY:-5\nMAXY:40\nYINC:10\n"},
      {"hidden menu stays hidden", "M\nS\nM\nM\n", "PARMS:S\n"},
  };
  for (const Case& c : cases) {
    Session s = run_script(regions_chart(), c.keys + SAVE_PICTURE + "Q\n");
    ASSERT_EQ(s.result.status, 0) << c.name << "\n" << s.result.output;
    ASSERT_TRUE(file_exists(s.dir + "/pic.msp")) << c.name;
    EXPECT_TRUE(s.file("pic.msp") == batch_picture(regions_chart(c.setting))) << c.name;
  }
}

// The files menu writes vector pictures of the chart as it stands, without the menus:
// the SVG is the batch run's SVG of the chart with the same setting, byte for byte.
TEST(Menus, PicturePromptWritesSvgAndPdf) {
  Session s = run_script(regions_chart(), "3\nF1\npic.svg\n1\nPic.PDF\n\nQ\n");
  ASSERT_EQ(s.result.status, 0) << s.result.output;
  const std::string svg = s.file("pic.svg");
  const std::string dir = make_temp_dir();
  write_file(dir + "/" + CHART_FILE, regions_chart("THREED:ON\n"));
  RunOptions options;
  options.cwd = dir;
  ASSERT_EQ(run_zembra({CHART_FILE, "out.svg"}, options).status, 0);
  EXPECT_TRUE(svg == read_file(dir + "/out.svg"));
  EXPECT_EQ(svg.find("Vertical bar chart"), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_EQ(s.file("Pic.PDF").rfind("%PDF-", 0), 0u);
}

TEST(Menus, MovedKeyIsDrawnBottomRight) {
  Session s = run_script(regions_chart(), "K2\n7\nx\n4\n\n" + SAVE_PICTURE + "Q\n");
  ASSERT_EQ(s.result.status, 0) << s.result.output;
  MspPicture pic = load_msp(s.dir + "/pic.msp");
  // Column 57, row 2, 12 cells by 7 rows: (513, 28, 621, 126).
  EXPECT_TRUE(pic.drawn(513, 28));
  EXPECT_TRUE(pic.drawn(621, 126));
}

TEST(Menus, ExchangeRebuildsOneGroupPerColumn) {
  const std::string gr = regions_chart("DATATYPE:GR\n");
  Session s = run_script(gr, "X\n" + SAVE_PICTURE + "X\nF1\nback.msp\n\nQ\n");
  ASSERT_EQ(s.result.status, 0) << s.result.output;
  EXPECT_EQ(s.file("pic.msp"), batch_picture(regions_chart("DATATYPE:GC\n")));
  EXPECT_EQ(s.file("back.msp"), batch_picture(gr));
}

TEST(Menus, TitleEditsAreSavedAsText) {
  const std::string script =
      "t61\n"  // titles menu, edit titles, title lines
      "New title\nSecond line\n"
      "2\nPeriod\n"
      "3\n_\n"        // TITLEV accepted as it was
      "4\n^\n"        // first TITLEG prompt cancelled
      "5\nEast\n^\n"  // first column title replaced, then Escape
      "6\nJan\nFeb\n^\n"
      "7\nNote\n1.1,0.5\nx\n0.5,0.8\nx\n0.5,0.7,90\n^\n"
      "\n"  // end the title editor
      "\n"  // close the titles menu
      + SAVE_TEXT + "Q\n";
  Session s = run_script(regions_chart(), script);
  ASSERT_EQ(s.result.status, 0) << s.result.output;
  const std::string text = s.file("out.txt");
  for (const char* line :
       {"TITLE:New title", "TITLE:Second line", "TITLEC:Period", "TITLEV:Units", "TITLEG:Region",
        "TITLEG:East", "TITLEG:South", "TITLEG:West", "TITLEF:0.500000,0.700000,90,Note"})
    EXPECT_TRUE(has_line(text, line)) << line << "\n" << text;
  EXPECT_NE(text.find(":Jan\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":Feb\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":Q3\n"), std::string::npos) << text;
  // The input file is not touched by saving under another name.
  EXPECT_EQ(s.file(CHART_FILE), regions_chart());
}

TEST(Menus, SwitchesAndRangesAreSavedAsText) {
  const std::string script =
      "R123\n"                  // regression and mean on
      "A2457\n0,100,25\n_\n\n"  // axes toggles, then rescale with y as shown
      "A7\n5,5,1\nx\n"          // refused: the "\n" left of "x" closes the menu
      "a7\n0,10,0\nx\n"
      "A7\n0,10\nx\n"
      "A7\n^\n\n"  // cancelled: no message, Enter closes
      "T15\n"
      "K1\n" +
      SAVE_TEXT + "Q\n";
  Session s = run_script(regions_chart("MINY:0\nMAXY:20\n"), script);
  ASSERT_EQ(s.result.status, 0) << s.result.output;
  const std::string text = s.file("out.txt");
  for (const char* line :
       {"MINX:0.000000", "MAXX:100.000000", "XINC:25.000000", "MINY:0.000000", "MAXY:20.000000",
        "MEAN:ON", "XONY:ON", "YONX:ON", "XAXIS:ON", "YAXIS:OFF", "XTICKS:ON", "YTICKS:OFF",
        "XSCALE:ON", "YSCALE:OFF", "MAINXTITLE:OFF", "FLOATTITLES:OFF", "YTITLE:ON", "KEY:OFF",
        "DATATYPE:GRC"})
    EXPECT_TRUE(has_line(text, line)) << line << "\n" << text;
}

TEST(Menus, XYPairEntryReplacesThePairs) {
  const std::string chart =
      "TITLEG:Cols\nTITLEG:A\nTITLEG:B\nTITLEG:C\nTITLEG:D\n1,2,3,4\n2,3,4,5\n3,5,1,2\n";
  const std::string script =
      "D5\n"
      "^\n"           // Escape before any pair: the entry goes on
      "2,3,0.5\nx\n"  // refused
      "2,5\nx\n"      // refused: only 4 columns
      "2,3,-2\n"      // taken, and the entry ends
      + SAVE_TEXT + "D5\n2,3\n4,1,4\n\n" + SAVE_TEXT.substr(0, 2) + "\nxy2.txt\n\nQ\n";
  Session s = run_script(chart, script);
  ASSERT_EQ(s.result.status, 0) << s.result.output;
  const std::string first = s.file("out.txt");
  EXPECT_TRUE(has_line(first, "DATATYPE:XY2,3,-2.000000")) << first;
  EXPECT_EQ(first.find("DATATYPE:XY", first.find("DATATYPE:XY") + 1), std::string::npos);
  const std::string second = s.file("xy2.txt");
  EXPECT_TRUE(has_line(second, "DATATYPE:XY2,3,-1.000000")) << second;
  EXPECT_TRUE(has_line(second, "DATATYPE:XY4,1,4.000000")) << second;
}

TEST(Menus, SaveAsTextOffersTheInputFile) {
  Session s = run_script(regions_chart("KEYPOS:3\n"), "F2\n_\n\nQ\n");
  ASSERT_EQ(s.result.status, 0) << s.result.output;
  const std::string text = s.file(CHART_FILE);
  EXPECT_EQ(text.rfind("PARMS:V\n", 0), 0u) << text;
  EXPECT_TRUE(has_line(text, "KEYPOS:3"));
}

TEST(Menus, FailedSaveIsReportedAndTheMenuGoesOn) {
  Session s = run_script(regions_chart(),
                         "F1\nno-such-dir/pic.msp\n"
                         "x2\nno-such-dir/out.txt\n"  // x for the message, 2 for the menu
                         "x1\npic.msp\n\nQ\n");
  ASSERT_EQ(s.result.status, 0) << s.result.output;
  EXPECT_FALSE(file_exists(s.dir + "/no-such-dir"));
  EXPECT_EQ(s.file("pic.msp"), batch_picture(regions_chart()));
}

TEST(Menus, EndOfInputEndsEveryMenuLikeQuit) {
  const char* scripts[] = {
      "",  // the main menu loop
      "S\n",
      "D\n",      // data layout menu: only 1 to 5 leave it
      "K2\n7\n",  // move key: the bad value message waits
      "K3\n",     // the shading prompt, typed
      "A\n",
      "D5\n",         // XY pair entry
      "T67\nNote\n",  // floating title position
      "F\n",
  };
  for (const char* script : scripts) {
    Session s = run_script(regions_chart(), script);
    EXPECT_EQ(s.result.status, 0) << script << "\n" << s.result.output;
  }
}

TEST(Menus, KeysTypedAfterTheScriptEnds) {
  // The script chooses the shading prompt; the keyboard types 5 and quits.
  Session s = run_script(regions_chart(), "F1\n", "p.msp\n\nK3\b5\n\nF1q.msp\n\nQ");
  ASSERT_EQ(s.result.status, 0) << s.result.output;
  EXPECT_EQ(s.file("p.msp"), batch_picture(regions_chart()));
  EXPECT_EQ(s.file("q.msp"), batch_picture(regions_chart("SHADE:5\n")));
}

}  // namespace
