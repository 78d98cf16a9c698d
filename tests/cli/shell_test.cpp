/*
 * Runs the program as a user would from the shell and checks its exit status, what it prints and
 * which files it leaves. Each test builds its own directory, mostly with sales_chart_dir, and
 * starts the program through run_zembra or run_in, sometimes with standard input, environment
 * settings or extra lines added to the sales chart. Fatal cases compare the whole output with
 * fatal_text, and picture cases compare saved files byte for byte with a batch run of the same
 * chart.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli_support.h"

TEST(CommandLine, VersionBannerExitsZeroWithoutReading) {
  // Dash and slash forms in both cases are tried; the second argument names a file that does not
  // exist, so a status of 0 shows that file is never opened.
  for (const char* flag : {"-v", "/V", "-V", "/v"}) {
    RunResult r = run_zembra({flag, "no-such-file.txt"});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.output.rfind("\n\nZEMBRA v1.2", 0), 0u) << r.output;
    // Searching from index 2 skips the two leading newlines, so the first newline found must be
    // the last character: one banner line and nothing after it.
    EXPECT_EQ(r.output.find('\n', 2), r.output.size() - 1) << "one banner line";
  }
}

TEST(CommandLine, MissingFilesAreFatalAndNamedAsTyped) {
  std::string dir = sales_chart_dir();
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
  // With no arguments the program opens GRAPH.ME; each name shows in the message as typed, with
  // its case kept, and a directory is refused like a missing file.
  struct Case {
    std::vector<std::string> args;
    std::string name;
  } cases[] = {
      {{"missing.txt"}, "missing.txt"},
      {{"Missing.TXT", "out.msp"}, "Missing.TXT"},
      {{"chart.txt", "keys.txt"}, "keys.txt"},
      {{}, "GRAPH.ME"},
      {{"folder"}, "folder"},  // a directory opens on this system but is no file
      {{"chart.txt", "folder"}, "folder"},
  };
  for (const auto& c : cases) {
    RunOptions o;
    o.cwd = dir;
    RunResult r = run_zembra(c.args, o);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.output, fatal_text("Could not open file " + c.name));
  }
}

TEST(CommandLine, BatchRunWritesTheNameAsTypedWithACaseBlindTest) {
  std::string dir = sales_chart_dir();
  for (const char* out : {"out.msp", "Pic.Mspx", "UPPER.MSP"}) {
    RunResult r = run_in(dir, {"chart.txt", out});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    // Each name is written as typed and holds an MSP picture of 31352 bytes, which is 32 plus 348
    // rows of 90 bytes.
    EXPECT_EQ(read_file(dir + "/" + out).size(), 31352u) << out;
  }
}

TEST(CommandLine, ThreeArgumentsRunInteractivelyOnTheFirst) {
  std::string dir = sales_chart_dir();
  RunOptions o;
  o.cwd = dir;
  o.stdin_text = "Q";
  // With a third argument the run is interactive: the Q on standard input quits it, and b.msp is
  // never written.
  RunResult r = run_zembra({"chart.txt", "b.msp", "c"}, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(file_exists(dir + "/b.msp"));
}

TEST(CommandLine, FailedBatchWriteIsReportedAndEndsWithStatusOne) {
  std::string dir = sales_chart_dir();
  RunResult r = run_in(dir, {"chart.txt", "no/such/dir/out.msp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "Error writing no/such/dir/out.msp: No such file or directory\n");
  EXPECT_FALSE(file_exists(dir + "/no"));
}

TEST(DisplayChoice, RamNamesAreCaseBlindAndExact) {
  std::string dir = sales_chart_dir();
  for (const char* value : {"FG_DISPLAY=ram", "FG_DISPLAY=Fg_Ram", "FG_DISPLAY=RAM"}) {
    RunOptions o;
    o.cwd = dir;
    o.env = {value};
    RunResult r = run_zembra({"chart.txt", "out.msp"}, o);
    EXPECT_EQ(r.status, 0) << value << r.output;
  }
}

TEST(DisplayChoice, NoUsableDisplayPrintsTheHelpText) {
  std::string help = read_file(fixture("display_help.txt"));
  ASSERT_FALSE(help.empty());
  std::string dir = sales_chart_dir();
  for (const char* value : {"FG_DISPLAY=RAM ", "FG_DISPLAY=NOSUCHBOARD"}) {
    RunOptions o;
    o.cwd = dir;
    // DISPLAY and WAYLAND_DISPLAY are emptied and SDL_VIDEODRIVER is set to offscreen, so the
    // result turns on the FG_DISPLAY value; "RAM " with its trailing blank is not taken as RAM.
    o.env = {value, "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=offscreen"};
    RunResult r = run_zembra({"chart.txt", "out.msp"}, o);
    EXPECT_EQ(r.status, 1) << value;
    EXPECT_EQ(r.output, fatal_text(help)) << value;
    EXPECT_FALSE(file_exists(dir + "/out.msp"));
  }
}

TEST(FileRanges, EmptyOrReversedRangesAndBadIncrementsAreRejected) {
  struct Case {
    const char* lines;
    const char* message;
  } cases[] = {
      {"MINX:5\nMAXX:5\n", "MAXX must be greater than MINX"},
      {"MAXY:-3\n", "MAXY must be greater than MINY"},
      {"XINC:0\n", "XINC must be a number greater than 0"},
      {"YINC:-2\n", "YINC must be a number greater than 0"},
      {"MINY:-inf\n", "MINY and MAXY must be finite numbers"},
  };
  for (const auto& c : cases) {
    std::string dir = sales_chart_dir();
    write_file(dir + "/chart.txt", std::string(kSalesChart) + c.lines);
    RunResult r = run_in(dir, {"chart.txt", "out.msp"});
    EXPECT_EQ(r.status, 1) << c.lines;
    // These range messages end with "in chart.txt" instead of a line number; equal MINX and MAXX
    // count as an empty range.
    EXPECT_EQ(r.output, fatal_text(c.message) + "in chart.txt\n") << c.lines;
  }
}

// Increments the program works out are never refused: a span near the float limit,
// where the float formula overflows, and one near the smallest float, where it gives
// 0, get the formula's increment in doubles kept within the floats.
TEST(FileRanges, WorkedOutIncrementsAreAccepted) {
  // The first entry is a data row holding 3e38, close to the largest float, and not a setting
  // line.
  for (const char* lines : {"3e38,1\n", "MINX:0\nMAXX:1e-44\n", "MINY:-3e38\nMAXY:3e38\n"}) {
    std::string dir = sales_chart_dir();
    write_file(dir + "/chart.txt", std::string(kSalesChart) + lines);
    RunResult r = run_in(dir, {"chart.txt", "out.msp"});
    EXPECT_EQ(r.status, 0) << lines << r.output;
    EXPECT_EQ(r.output, "") << lines;
  }
}

TEST(Keys, EndOfKeyboardInputEndsAnInteractiveRunLikeQuit) {
  std::string dir = sales_chart_dir();
  // The script stops inside the axes menu after A1; when no keys are left, the run ends with
  // status 0 and prints nothing.
  write_file(dir + "/keys.txt", "A1\n");
  RunResult r = run_in(dir, {"chart.txt", "keys.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
}

TEST(CommandLine, HelpFlagsPrintTheUsageAndExitZero) {
  for (const char* flag : {"-h", "--help", "/?"}) {
    RunResult r = run_zembra({flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_NE(r.output.find("FG_DISPLAY"), std::string::npos) << flag;
    EXPECT_NE(r.output.find("zembra"), std::string::npos) << flag;
  }
}

TEST(CommandLine, ChartFromStandardInput) {
  RunOptions o;
  o.cwd = make_temp_dir();
  o.stdin_text = kSalesChart;
  // The "-" argument reads the chart from standard input; the picture must match, byte for byte,
  // one drawn from the same text in a file.
  RunResult r = run_zembra({"-", "piped.msp"}, o);
  EXPECT_EQ(r.status, 0) << r.output;
  std::string from_file_dir = sales_chart_dir();
  ASSERT_EQ(run_in(from_file_dir, {"chart.txt", "file.msp"}).status, 0);
  EXPECT_EQ(read_file(o.cwd + "/piped.msp"), read_file(from_file_dir + "/file.msp"));
}

TEST(FilesMenu, APictureNameEndingInPngIsSavedAsPng) {
  std::string dir = sales_chart_dir();
  write_file(dir + "/keys.txt", "F1\nshot.PNG\n^Q\n");
  RunResult r = run_in(dir, {"chart.txt", "keys.txt"});
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_EQ(run_in(dir, {"chart.txt", "batch.png"}).status, 0);
  std::string shot = read_file(dir + "/shot.PNG");
  // Bytes 1 to 3 of a PNG signature spell PNG.
  EXPECT_EQ(shot.substr(1, 3), "PNG");
  // The same file, but for the title and description a batch picture carries.
  std::string batch = read_file(dir + "/batch.png");
  // Walks the PNG chunks that follow the 8-byte signature: each chunk is a 4-byte big-endian
  // length, a 4-byte type, the data and a 4-byte CRC, so a chunk of length 13 spans 25 bytes.
  for (size_t at = 8; at + 8 <= batch.size();) {
    const size_t length = static_cast<size_t>(static_cast<uint8_t>(batch[at])) << 24 |
                          static_cast<uint8_t>(batch[at + 1]) << 16 |
                          static_cast<uint8_t>(batch[at + 2]) << 8 |
                          static_cast<uint8_t>(batch[at + 3]);
    if (batch.compare(at + 4, 4, "iTXt") == 0) {
      // After an iTXt chunk is erased, at stays where it is, because the next chunk slides into
      // its place.
      batch.erase(at, length + 12);
    } else {
      at += length + 12;
    }
  }
  EXPECT_EQ(shot, batch);
}
