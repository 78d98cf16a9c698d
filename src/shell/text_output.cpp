/*
 * Takes the text-run options out of the command line, starts an in-memory surface sized from them,
 * then prints the text picture, the chart's description or both, and ends the program.
 * take_text_options must run first, because start_text_surface and print_text_run read the options
 * it fills. print_text_run writes the lines the text picture device holds, so it only has
 * something to print once start_text_surface has installed that device and the chart has been
 * drawn on it.
 */
#include "shell/text_output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "devices/text_picture_device.h"
#include "document/document.h"
#include "layout/describe.h"
#include "layout/series.h"
#include "platform/errors.h"
#include "shell/startup.h"

namespace {

// The batch picture's size and character cell: a text picture keeps its proportions.
constexpr int BATCH_WIDTH = 720, BATCH_HEIGHT = 348;
// Each text column is one 9-pixel cell, so the picture is columns * 9 pixels wide.
constexpr int CELL_WIDTH = 9, CELL_HEIGHT = 14;
constexpr int DEFAULT_WIDTH = 80;

[[noreturn]] void option_error(const std::string& message) {
  std::fputs(message.c_str(), stderr);
  exit_program(2);
}

// A whole number of columns written with digits only, within the limits.
bool parse_width(const char* text, int& width) {
  long long v = 0;
  const char* p = text;
  while (*p >= '0' && *p <= '9' && p - text < 6) v = v * 10 + (*p++ - '0');
  width = static_cast<int>(v);
  return p > text && *p == '\0' && v >= TEXT_MIN_WIDTH && v <= TEXT_MAX_WIDTH;
}

}  // namespace

TextRunOptions take_text_options(std::vector<char*>& args) {
  TextRunOptions options;
  std::vector<char*> kept;
  for (size_t i = 0; i < args.size(); ++i) {
    const char* arg = args[i];
    // The i > 0 test keeps args[0] even if it looks like an option; a repeated flag sets the same
    // field again, and a later --width replaces an earlier one.
    if (i > 0 && std::strcmp(arg, "--text") == 0) {
      options.text = true;
    } else if (i > 0 && std::strcmp(arg, "--describe") == 0) {
      options.describe = true;
    } else if (i > 0 && std::strncmp(arg, "--width=", 8) == 0) {
      if (!parse_width(arg + 8, options.width))
        option_error(std::string("Bad value for --width: \"") + (arg + 8) +
                     "\" (give a whole number of columns from " + std::to_string(TEXT_MIN_WIDTH) +
                     " to " + std::to_string(TEXT_MAX_WIDTH) + ")\n");
      options.width_given = true;
    } else {
      kept.push_back(args[i]);
    }
  }
  // Checked after the loop, so --width may come before --text on the command line.
  if (options.width_given && !options.text) option_error("--width=N goes with --text\n");
  // Only the arguments not taken as text options remain for the rest of the command line.
  args.swap(kept);
  return options;
}

int text_picture_width(const TextRunOptions& options) {
  if (options.width_given) return options.width;
  winsize ws{};
  // A column count of 0 means the size is unknown; a known width is clamped, so a 300-column
  // terminal gives 300 and a 10-column one gives 20.
  if (isatty(1) && ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
    return std::clamp(static_cast<int>(ws.ws_col), TEXT_MIN_WIDTH, TEXT_MAX_WIDTH);
  return DEFAULT_WIDTH;
}

void start_text_surface(ChartSession& session, const TextRunOptions& options) {
  bool started = false;
  if (options.text) {
    const int columns = text_picture_width(options);
    const int width = columns * CELL_WIDTH;
    // Rounded to the nearest pixel: 80 columns give the batch picture's 348 rows.
    const int height = (width * BATCH_HEIGHT + BATCH_WIDTH / 2) / BATCH_WIDTH;
    // The && means the chart surface is started only once the text device is installed; either
    // failure gives the same message below.
    started = text_picture_device_start(width, height, CELL_WIDTH, CELL_HEIGHT) != 0 &&
              start_chart_surface(session, SurfaceDevice::installed);
  } else {
    started = start_chart_surface(session, SurfaceDevice::ram);
  }
  if (!started) fatal_error("RAM initialisation failed -\nprobably out of memory\n\n");
}

std::string chart_description(const Chart& chart) {
  return describe_chart({chart.doc, chart.series_list, chart.x_axis_title, chart.y_axis_title});
}

PictureText picture_text(const Chart& chart) {
  return {described_title(chart.doc), chart_description(chart)};
}

void print_text_run(const Chart& chart, const TextRunOptions& options) {
  std::string out;
  if (options.text) {
    for (const std::string& line : text_picture_lines()) {
      out += line;
      out += '\n';
    }
  }
  if (options.describe) {
    // The empty line separates the picture from the description, so it is written only when a
    // picture comes first.
    if (options.text) out += '\n';
    out += chart_description(chart);
  }
  // fflush and ferror also catch failures of buffered writes that fwrite alone can report as
  // success.
  const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
                       std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written) {
    // errno is saved at once, before building and printing the message can change it.
    const int reason = errno;
    std::string message =
        std::string("Error writing standard output: ") + std::strerror(reason) + "\n";
    std::fputs(message.c_str(), stderr);
    exit_program(1);
  }
  exit_program(0);
}
