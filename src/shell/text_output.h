// Charts as text on standard output: --text prints the chart as a braille picture with
// its text as real text, --describe prints it in words (layout/describe.h). Both draw
// in memory, need no display or terminal and write no escape codes. Also the picture
// text that batch PNG pictures carry.
#pragma once

#include <string>
#include <vector>

#include "devices/png.h"
#include "layout/chart.h"
#include "shell/startup.h"

// What a text run prints.
struct TextRunOptions {
  bool text = false;      // --text
  bool describe = false;  // --describe
  int width = 0;          // --width=N, in columns; 0: the terminal's width, else 80
  bool width_given = false;
  bool wanted() const { return text || describe; }
};

// Narrowest and widest text picture, in columns.
constexpr int TEXT_MIN_WIDTH = 20;
constexpr int TEXT_MAX_WIDTH = 500;

// Takes --text, --describe and --width=N out of `args` (args[0], the program, stays).
// A --width value that is no whole number from TEXT_MIN_WIDTH to TEXT_MAX_WIDTH, or a
// --width without --text, ends the program with a message on standard error and
// status 2.
TextRunOptions take_text_options(std::vector<char*>& args);

// The width a text picture gets: --width's, else standard output's terminal width
// (kept within the limits above) when it is a terminal, else 80.
int text_picture_width(const TextRunOptions& options);

// Starts the in-memory surface a text run draws on: for --text a text picture
// `text_picture_width` character cells wide and as high as keeps the proportions of
// the 720 x 348 batch picture (exactly that picture at 80 columns); for --describe
// alone the batch picture's RAM device. Ends the program when memory runs out.
void start_text_surface(ChartSession& session, const TextRunOptions& options);

// Prints what the options ask for (the picture, then the description, an empty line
// between them) on standard output and ends the program: status 0, or 1 with "Error
// writing standard output: " and the reason on standard error when it cannot be written.
[[noreturn]] void print_text_run(const Chart& chart, const TextRunOptions& options);

// The description of the chart as built (describe_chart of `chart`).
std::string chart_description(const Chart& chart);

// The title and description a batch PNG picture carries.
PictureText picture_text(const Chart& chart);
