// The command line's rules, batch failures and reading warnings, as a user meets
// them: exact messages on the exact stream, and exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_support.h"

namespace {

const char* const kBanner =
    "\n\nZEMBRA v1.2 - business and scientific charts from plain text; free software, "
    "provided as is, without warranty.\n";

std::string usage() {
  RunResult r = run_zembra({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.output.empty());
  return r.output;
}

std::string refused(const std::string& name) {
  return "Cannot write " + name + ": pictures are written as .png, .msp, .svg or .pdf files\n";
}

std::string hint(const std::string& name) {
  return "Note: " + name +
         " is not a picture name, so it was read as a keystroke script; pictures are written "
         "as .png, .msp, .svg or .pdf files\n";
}

}  // namespace

TEST(CommandLineRules, ExactFlagsStatusesAndStreams) {
  const std::string help = usage();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"-v"}, 0, kBanner, ""},
      {{"/V", "chart.txt"}, 0, kBanner, ""},
      {{"--version"}, 0, kBanner, ""},
      {{"-h"}, 0, help, ""},
      {{"/?"}, 0, help, ""},
      // Paths that merely begin like a flag are files.
      {{"/var/data/chart.txt", "out.png"},
       1,
       fatal_text("Could not open file /var/data/chart.txt"),
       ""},
      // "-v" and "-V" begin the flag, whatever follows; "/v" and "/V" are exact.
      {{"-version", "out.png"}, 0, kBanner, ""},
      {{"-V2"}, 0, kBanner, ""},
      {{"/vault.txt"}, 1, fatal_text("Could not open file /vault.txt"), ""},
      // Any other argument beginning with "--" is a mistake on the command line.
      {{"--bogus"}, 2, "", help},
      {{"chart.txt", "--output=x.png"}, 2, "", help},
      {{"--quiet", "chart.txt", "out.png"}, 2, "", help},
      // Pictures in formats that are not written are refused before anything is read.
      {{"chart.txt", "old.jpg"}, 1, "", refused("old.jpg")},
      {{"missing.txt", "Photo.JPEG"}, 1, "", refused("Photo.JPEG")},
      {{"chart.txt", "scan.Tiff"}, 1, "", refused("scan.Tiff")},
      {{"chart.txt", "a.gif"}, 1, "", refused("a.gif")},
      {{"chart.txt", "a.bmp"}, 1, "", refused("a.bmp")},
      {{"chart.txt", "a.tif"}, 1, "", refused("a.tif")},
      {{"chart.txt", "a.webp"}, 1, "", refused("a.webp")},
      {{"chart.txt", "a.eps"}, 1, "", refused("a.eps")},
      {{"chart.txt", "a.ps"}, 1, "", refused("a.ps")},
      {{"chart.txt", "out.msp.jpg"}, 1, "", refused("out.msp.jpg")},
      // A second argument that is no picture name is a keystroke script; a name that
      // looks like a mistyped picture name gets a hint on standard error.
      {{"chart.txt", "out.pgn"}, 1, fatal_text("Could not open file out.pgn"), hint("out.pgn")},
      {{"chart.txt", "out.mps"}, 1, fatal_text("Could not open file out.mps"), hint("out.mps")},
      {{"chart.txt", "Out.PN"}, 1, fatal_text("Could not open file Out.PN"), hint("Out.PN")},
      {{"chart.txt", "out.pngg"}, 1, fatal_text("Could not open file out.pngg"), hint("out.pngg")},
      {{"chart.txt", "keys.txt"}, 1, fatal_text("Could not open file keys.txt"), ""},
      {{"chart.txt", "keys.pg/x"}, 1, fatal_text("Could not open file keys.pg/x"), ""},
      // The usual runs.
      {{"chart.txt", "out.png"}, 0, "", ""},
      {{"chart.txt", "a.SVG"}, 0, "", ""},
      {{"chart.txt", "a.pdf"}, 0, "", ""},
      {{"-q", "chart.txt", "out.msp"}, 0, "", ""},
      {{"chart.txt", "-q", "out.msp"}, 0, "", ""},
  };
  for (const auto& c : cases) {
    std::string dir = sales_chart_dir();
    // A file of the refused name that would run a save if it were replayed as keys.
    write_file(dir + "/old.jpg", "F2\nreplayed.txt\n\nQ\n");
    RunResult r = run_in(dir, c.args);
    std::string where = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(r.status, c.status) << where;
    EXPECT_EQ(r.output, c.out) << where;
    EXPECT_EQ(r.errors, c.err) << where;
    EXPECT_FALSE(file_exists(dir + "/replayed.txt")) << where;
  }
}

TEST(BatchFailures, AFailedWriteSaysWhyOnStandardErrorAndEndsWithStatusOne) {
  std::string dir = sales_chart_dir();
  ASSERT_EQ(mkdir((dir + "/taken.png").c_str(), 0755), 0);
  write_file(dir + "/taken.png/inside", "x");
  struct Case {
    std::string name, reason;
  } cases[] = {
      {"no/such/dir/out.msp", "No such file or directory"},
      {"no/such/dir/out.png", "No such file or directory"},
      {"no/such/dir/out.svg", "No such file or directory"},
      {"no/such/dir/out.pdf", "No such file or directory"},
      {"taken.png", "Is a directory"},
  };
  for (const auto& c : cases) {
    RunResult r = run_in(dir, {"chart.txt", c.name});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.output, "") << c.name;
    EXPECT_EQ(r.errors, "Error writing " + c.name + ": " + c.reason + "\n") << c.name;
  }
  EXPECT_FALSE(file_exists(dir + "/no"));
  EXPECT_EQ(read_file(dir + "/taken.png/inside"), "x");
}

// A folder the user may not write to: the picture is refused by the system, the
// run says so, and nothing is left behind.
TEST(BatchFailures, AReadOnlyFolder) {
  std::string dir = sales_chart_dir();
  std::string locked = dir + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  write_file(locked + "/out.msp", "earlier");
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  ASSERT_EQ(chmod((dir + "/chart.txt").c_str(), 0644), 0);
  RunOptions o;
  o.cwd = dir;
  o.as_nobody = true;
  for (const char* name : {"locked/out.msp", "locked/out.png"}) {
    RunResult r = run_zembra({"chart.txt", name}, o);
    if (r.status == RUN_AS_NOBODY_IMPOSSIBLE) GTEST_SKIP() << "nobody cannot run the program here";
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.errors, std::string("Error writing ") + name + ": Permission denied\n");
  }
  EXPECT_EQ(read_file(locked + "/out.msp"), "earlier");
  EXPECT_FALSE(file_exists(locked + "/out.png"));
}

TEST(ReadingWarnings, NamedByFileAndLineWithoutChangingThePictureOrStatus) {
  struct Case {
    std::string lines, warnings;
  } cases[] = {
      {"SHADDE:2\n",
       "chart.txt:11: warning: \"SHADDE\" is not a keyword; the line is read as a data line\n"},
      {"TITEL:Sales\n",
       "chart.txt:11: warning: \"TITEL\" is not a keyword; the line is read as a data line\n"},
      {"MEAN :ON\n",
       "chart.txt:11: warning: \"MEAN \" is not a keyword; the line is read as a data line\n"},
      {"abc,2\n1, x y :Q3\n",
       "chart.txt:11: warning: \"abc\" is not a number; the cell is left empty\n"
       "chart.txt:12: warning: \"x y\" is not a number; the cell is left empty\n"},
      // Numbers, empty cells, OMIT and data with titles are no cause for a warning.
      {"1,:x\n,OMIT\n 5 - 3 ,2e3\n-inf,nan\nOMIT:x\ninf:y\n", ""},
      // Several words before the colon are no keyword: the cell is what is wrong.
      {"Total sales:3\n",
       "chart.txt:11: warning: \"Total sales\" is not a number; the cell is left empty\n"},
      // A keyword line's text is no cell.
      {"TITLEF:1,2,0,Note: look\n", ""},
      // Settings whose value is not wholly what they take.
      {"MAXY:4O\n", "chart.txt:11: warning: \"4O\" is not a number; MAXY is read as 4\n"},
      {"MAXY:abc\nYINC:\n",
       "chart.txt:11: warning: \"abc\" is not a number; MAXY is left as it was\n"
       "chart.txt:12: warning: \"\" is not a number; YINC is left as it was\n"},
      {"SHADE: 3 x\n", "chart.txt:11: warning: \"3 x\" is not a number; SHADE is read as 3\n"},
      {"YSCALE:yes\nMEAN:ON please\n",
       "chart.txt:11: warning: \"yes\" is not ON or OFF; YSCALE is set OFF\n"
       "chart.txt:12: warning: \"ON please\" is not ON or OFF; MEAN is set ON\n"},
      {"KEYPOS:7\nKEYPOS:0\n",
       "chart.txt:11: warning: \"7\" is not a key position from 1 to 5; the key stays where it "
       "was\n"
       "chart.txt:12: warning: \"0\" is not a key position from 1 to 5; the key stays where it "
       "was\n"},
      // Whole values, in any case and with blanks around them, are no cause.
      {"KEY: off \nXAXIS:on\nKEYPOS: 5\nMINY:0\nMAXY: 2e1 \nSHADE:-3\n", ""},
  };
  for (const auto& c : cases) {
    std::string dir = sales_chart_dir();
    write_file(dir + "/chart.txt", std::string(kSalesChart) + c.lines);
    RunResult r = run_in(dir, {"chart.txt", "warned.msp"});
    EXPECT_EQ(r.status, 0) << c.lines;
    EXPECT_EQ(r.output, "") << c.lines;
    EXPECT_EQ(r.errors, c.warnings) << c.lines;
    RunResult quiet = run_in(dir, {"-q", "chart.txt", "quiet.msp"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.errors, "") << c.lines;
    EXPECT_EQ(read_file(dir + "/warned.msp"), read_file(dir + "/quiet.msp")) << c.lines;
  }
}

// A chart without data (a generator that failed, say) is drawn empty as before, with
// a word on standard error.
TEST(ReadingWarnings, AChartWithNoData) {
  struct Case {
    std::vector<std::string> args;
    std::string input, warnings;
  } cases[] = {
      {{"-", "out.png"}, "", "-:1: warning: the file has no data lines; the chart is empty\n"},
      {{"chart.txt", "out.png"},
       "TITLE:Sales\nTITLEG:g\nTITLEG:a\n",
       "chart.txt:3: warning: the file has no data lines; the chart is empty\n"},
      {{"-q", "-", "out.png"}, "", ""},
  };
  for (const Case& c : cases) {
    RunOptions o;
    o.cwd = make_temp_dir();
    write_file(o.cwd + "/chart.txt", c.input);
    o.stdin_text = c.input;
    RunResult r = run_zembra(c.args, o);
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.output, "") << c.args[0];
    EXPECT_EQ(r.errors, c.warnings) << c.args[0];
    EXPECT_TRUE(file_exists(o.cwd + "/out.png")) << c.args[0];
  }
}

TEST(ReadingWarnings, TenAreShownThenACount) {
  std::string dir = sales_chart_dir();
  std::string lines, expected;
  for (int i = 0; i < 13; ++i) {
    lines += "x" + std::to_string(i) + ",1\n";
    if (i < 10) {
      expected += "chart.txt:" + std::to_string(11 + i) + ": warning: \"x" + std::to_string(i) +
                  "\" is not a number; the cell is left empty\n";
    }
  }
  expected += "chart.txt: 3 more warnings\n";
  write_file(dir + "/chart.txt", std::string(kSalesChart) + lines);
  RunResult r = run_in(dir, {"chart.txt", "out.msp"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, expected);

  // Warnings before a fatal error are shown, and the fatal message follows as ever.
  write_file(dir + "/chart.txt", std::string(kSalesChart) + "SHADDE:2\n1,2,3\n");
  r = run_in(dir, {"chart.txt", "out.msp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors,
            "chart.txt:11: warning: \"SHADDE\" is not a keyword; the line is read as a data "
            "line\n");
  EXPECT_EQ(r.output, fatal_text("Too many values in a row") + "at line 12 of chart.txt\n");
}

// Saves through a symbolic link write the file it names and keep the link; the new
// file keeps the old one's permissions.
TEST(Saves, ThroughALinkKeepingTheLinkAndThePermissions) {
  std::string dir = sales_chart_dir();
  ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
  write_file(dir + "/real/picture.png", "old picture");
  write_file(dir + "/real/chart.txt", "old chart");
  ASSERT_EQ(chmod((dir + "/real/picture.png").c_str(), 0640), 0);
  ASSERT_EQ(chmod((dir + "/real/chart.txt").c_str(), 0600), 0);
  ASSERT_EQ(symlink("real/picture.png", (dir + "/picture.png").c_str()), 0);
  ASSERT_EQ(symlink("real/chart.txt", (dir + "/saved.txt").c_str()), 0);

  RunResult r = run_in(dir, {"chart.txt", "picture.png"});
  ASSERT_EQ(r.status, 0) << r.errors;
  write_file(dir + "/keys.txt", "F2\nsaved.txt\n\nQ\n");
  r = run_in(dir, {"chart.txt", "keys.txt"});
  ASSERT_EQ(r.status, 0) << r.output;

  struct stat st;
  for (const char* link : {"/picture.png", "/saved.txt"}) {
    ASSERT_EQ(lstat((dir + link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
  EXPECT_EQ(read_file(dir + "/real/picture.png").substr(1, 3), "PNG");
  ASSERT_EQ(stat((dir + "/real/picture.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(dir + "/real/chart.txt").rfind("PARMS:V\nTITLE:Sales by region\n", 0), 0u);
  ASSERT_EQ(stat((dir + "/real/chart.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A save from the files menu into a folder the user may not write to: the message
// box as designed, the old file whole, and the run goes on.
TEST(Saves, AFailedSaveFromTheMenuKeepsTheOldFile) {
  std::string dir = sales_chart_dir();
  std::string locked = dir + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  write_file(locked + "/chart.txt", "the user's data");
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  write_file(dir + "/keys.txt", "F2\nlocked/chart.txt\nx\n\nQ\n");
  ASSERT_EQ(chmod((dir + "/keys.txt").c_str(), 0644), 0);
  ASSERT_EQ(chmod((dir + "/chart.txt").c_str(), 0644), 0);
  RunOptions o;
  o.cwd = dir;
  o.as_nobody = true;
  RunResult r = run_zembra({"chart.txt", "keys.txt"}, o);
  if (r.status == RUN_AS_NOBODY_IMPOSSIBLE) GTEST_SKIP() << "nobody cannot run the program here";
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(read_file(locked + "/chart.txt"), "the user's data");
}
