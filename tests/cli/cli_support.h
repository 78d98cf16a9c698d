// Helpers for end-to-end tests: run the built program and look at what it made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;     // exit status, or 128 + signal
  std::string output;  // standard output
  std::string errors;  // standard error
};

struct RunOptions {
  std::vector<std::string> env;  // extra NAME=value entries (FG_DISPLAY=RAM is the default)
  std::string stdin_text;        // fed to standard input (then closed)
  std::string cwd;               // working directory; empty for a fresh temporary one
  int timeout_seconds = 30;
  std::vector<std::string> unset_env;  // names removed from the environment
  bool as_nobody = false;              // when run as root, drop to the nobody user so
                                       // file permissions apply
};

// The status of a run as nobody when that user cannot reach the program (the test
// then has nothing to check).
constexpr int RUN_AS_NOBODY_IMPOSSIBLE = 124;

// Runs zembra with `args`; FG_DISPLAY=RAM unless options.env sets FG_DISPLAY.
RunResult run_zembra(const std::vector<std::string>& args, const RunOptions& options = {});

// A fresh empty directory for one test.
std::string make_temp_dir();
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);
std::string fixture(const std::string& name);  // path of tests/fixtures/<name>
std::string source_path(const std::string& relative);

// A small two-series bar chart most command-line tests start from.
extern const char* const kSalesChart;
// A fresh directory holding kSalesChart as chart.txt.
std::string sales_chart_dir();
// Runs the program in `dir` on the RAM device with standard input empty.
RunResult run_in(const std::string& dir, const std::vector<std::string>& args);
// What a fatal error prints on standard output before its context line.
std::string fatal_text(const std::string& message);

// An MSP picture loaded for pixel checks; pixel(x, y) uses device coordinates
// (y upward) and is true where something is drawn (bit 0 in the file).
struct MspPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;  // whole file
  bool drawn(int x, int y) const;
  // Rows of '#' (drawn) and '.' for the device box x1..x2, y2 down to y1.
  std::string ascii(int x1, int y1, int x2, int y2) const;
};
MspPicture load_msp(const std::string& path);
