#include "shell/shell.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "devices/graphics.h"
#include "devices/msp.h"
#include "devices/picture_file.h"
#include "document/data_file.h"
#include "document/document.h"
#include "document/reader.h"
#include "draw/picture_source.h"
#include "draw/redraw.h"
#include "layout/scales.h"
#include "menus/main_menu.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/signals.h"
#include "screen/line_editor.h"
#include "screen/menu_record.h"
#include "shell/batch_picture.h"
#include "shell/display_startup.h"
#include "shell/startup.h"
#include "shell/text_output.h"
#include "shell/usage.h"
#include "shell/watch.h"

namespace {

// ZEMBRA_VERSION is the project's version, set by the build.
const char* const VERSION_BANNER =
    "\n\nZEMBRA v" ZEMBRA_VERSION
    " - business and scientific charts from plain text; free software, "
    "provided as is, without warranty.\n";

// "-v" or "-V" and anything after it (-version, -V2), "--version", and "/v" or "/V"
// alone: a path such as /var/charts/a.txt is a file.
bool is_version_flag(const char* arg) {
  if (arg[0] == '-' && (arg[1] == 'v' || arg[1] == 'V')) return true;
  for (const char* flag : {"/v", "/V", "--version"}) {
    if (std::strcmp(arg, flag) == 0) return true;
  }
  return false;
}

// True for a name whose extension is one letter away from "png" or "msp" (a letter
// changed, added, dropped, or two letters swapped), as a mistyped picture name is.
bool looks_like_a_picture_name(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string target : {"png", "msp"}) {
    // Optimal string alignment distance, small enough to write out.
    const size_t n = ext.size(), m = target.size();
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (size_t i = 1; i <= n; ++i) {
      for (size_t j = 1; j <= m; ++j) {
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                            d[i - 1][j - 1] + (ext[i - 1] == target[j - 1] ? 0 : 1)});
        if (i > 1 && j > 1 && ext[i - 1] == target[j - 2] && ext[i - 2] == target[j - 1])
          d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
    if (d[n][m] <= 1) return true;
  }
  return false;
}

// Ends a run whose command line cannot be used: the usage on standard error, status 2.
[[noreturn]] void usage_error() {
  std::fputs(USAGE_TEXT, stderr);
  exit_program(2);
}

// A directory opens for reading on this system but holds no lines: it is no file
// to read a chart or keys from.
bool is_directory(const char* name) {
  struct stat st;
  return stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_help_flag(const char* arg) {
  return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0 ||
         std::strcmp(arg, "/?") == 0;
}

// The ranges must leave a positive span and an increment the file gave must be
// positive; anything else would give an empty, reversed or endless axis.
void check_ranges(float low, float high, float increment, bool increment_given, const char* axis) {
  std::string a = axis;
  if (!std::isfinite(low) || !std::isfinite(high))
    report_error("MIN" + a + " and MAX" + a + " must be finite numbers");
  if (!(high > low)) report_error("MAX" + a + " must be greater than MIN" + a);
  if (increment_given && (!(increment > 0) || !std::isfinite(increment)))
    report_error(a + "INC must be a number greater than 0");
}

// 10^(floor(log10(6 * (high - low))) - 1), difference and product in floats. Where
// that is no positive finite float (a span near the float limit overflows the product,
// one near the smallest float gives 0), the same formula in doubles, kept within the
// floats as automatic scaling keeps its increment: 1e38 for the widest spans, the
// smallest float for the narrowest. A file can give that back, so every save reads.
float increment_from_range(float low, float high) {
  const float increment = increment_for_range(low, high);
  if ((increment > 0 && std::isfinite(increment)) || !(high > low)) return increment;
  const double span = static_cast<double>(high) - static_cast<double>(low);
  const double wide = std::pow(10.0, std::floor(std::log10(6 * span)) - 1);
  const float narrowed = static_cast<float>(std::min<double>(wide, FLT_MAX));
  return narrowed > 0 ? narrowed : std::numeric_limits<float>::denorm_min();
}

}  // namespace

void complete_chart(ChartSession& session, const RememberedRanges& file) {
  Chart& chart = session.chart;
  ChartDocument& doc = chart.doc;
  rebuild_series_and_key(chart, session.screen);
  if (file.MINX != MISSING_VALUE) doc.MINX = file.MINX;
  if (file.MAXX != MISSING_VALUE) doc.MAXX = file.MAXX;
  if (file.MINY != MISSING_VALUE) doc.MINY = file.MINY;
  if (file.MAXY != MISSING_VALUE) doc.MAXY = file.MAXY;
  compute_scale_factors(chart);
  const bool x_given = file.XINC != MISSING_VALUE;
  const bool y_given = file.YINC != MISSING_VALUE;
  doc.XINC = x_given ? file.XINC : increment_from_range(doc.MINX, doc.MAXX);
  doc.YINC = y_given ? file.YINC : increment_from_range(doc.MINY, doc.MAXY);
  check_ranges(doc.MINX, doc.MAXX, doc.XINC, x_given, "X");
  check_ranges(doc.MINY, doc.MAXY, doc.YINC, y_given, "Y");
  error_context.clear();
  redraw_chart(chart, session.screen);
}

void complete_document(ChartSession& session, ChartDocument& doc, const RememberedRanges& file) {
  session.chart.doc = doc;
  complete_chart(session, file);
  doc = session.chart.doc;
}

namespace {

// The whole run, in its fixed order; ends through exit_program.
[[noreturn]] void run_program(int argc, char** argv) {
  // -q (quiet: no reading warnings) may stand anywhere; the other arguments keep
  // their places.
  std::vector<char*> args;
  ReaderOptions reading;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "-q") == 0) {
      reading.warnings = false;
    } else {
      args.push_back(argv[i]);
    }
  }
  // --text, --describe and --width=N may stand anywhere too.
  const TextRunOptions text_run = take_text_options(args);
  // --watch likewise.
  const bool watch = take_watch_option(args);
  argc = static_cast<int>(args.size());
  argv = args.data();

  if (argc > 1 && is_version_flag(argv[1])) {
    std::fputs(VERSION_BANNER, stdout);
    exit_program(0);
  }
  if (argc > 1 && is_help_flag(argv[1])) {
    std::fputs(USAGE_TEXT, stdout);
    exit_program(0);
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) == 0) usage_error();
  }
  if (watch) check_watch_command_line(argc > 1 ? argv[1] : "", text_run.wanted());

  // A text run reads one chart file and prints; it writes no picture and reads no keys.
  if (text_run.wanted() && argc > 2) usage_error();
  const char* output_name = nullptr;
  if (argc == 3) {
    const PictureFormat format = picture_format(argv[2]);
    if (format == PictureFormat::refused) {
      std::string message = std::string("Cannot write ") + argv[2] +
                            ": pictures are written as .png, .msp, .svg or .pdf files\n";
      std::fputs(message.c_str(), stderr);
      exit_program(1);
    } else if (format != PictureFormat::none) {
      output_name = argv[2];
    } else if (is_directory(argv[2]) || !program_input().open_script(argv[2])) {
      if (looks_like_a_picture_name(argv[2])) {
        const std::string hint = std::string("Note: ") + argv[2] +
                                 " is not a picture name, so it was read as a keystroke "
                                 "script; pictures are written as .png, .msp, .svg or .pdf files\n";
        std::fputs(hint.c_str(), stderr);
      }
      fatal_error(std::string("Could not open file ") + argv[2]);
    }
  }
  set_batch_run(output_name != nullptr || text_run.wanted());
  // The chart of this run and the screen that shows it.
  ChartSession session;
  Chart& chart = session.chart;
  std::string input_file_name = chart.doc.input_file_name;
  if (argc > 1) input_file_name = argv[1];

  // "-" reads the chart description from standard input, so generators can pipe into us.
  const bool from_stdin = input_file_name == "-";
  FILE* input = from_stdin                              ? program_input().standard_input_stream()
                : is_directory(input_file_name.c_str()) ? nullptr
                                                        : std::fopen(input_file_name.c_str(), "r");
  if (!input) fatal_error("Could not open file " + input_file_name);
  if (watch) {
    std::fclose(input);
    run_watch(session, input_file_name, output_name, reading);
  }
  // A CSV or TSV file is charted directly, as a chart naming only that file would be.
  const bool data_file = !from_stdin && is_data_file_name(input_file_name);
  if (data_file) {
    std::fclose(input);
    input = nullptr;
  }

  if (text_run.wanted()) {
    start_text_surface(session, text_run);
  } else {
    display_startup(session, output_name ? RunKind::batch : RunKind::interactive);
  }
  RememberedRanges ranges;
  chart.doc = data_file ? read_data_file_chart(input_file_name.c_str(), ranges, reading)
                        : read_chart_description(input, input_file_name.c_str(), ranges, reading);
  // A save offers a chart file beside a data file charted directly, never the data file.
  chart.doc.input_file_name = data_file ? chart_file_name_for(input_file_name) : input_file_name;
  error_context = "in " + input_file_name;
  complete_chart(session, ranges);
  if (input && !from_stdin) std::fclose(input);
  if (text_run.wanted()) print_text_run(chart, text_run);

  if (output_name) {
    if (const int reason = write_batch_picture(chart, session.screen, output_name)) {
      // Nobody sees a message box in a batch run: say why on standard error and end
      // with a failure status, so scripts can tell the picture is missing.
      fg_shutdown();
      std::string message =
          std::string("Error writing ") + output_name + ": " + std::strerror(reason) + "\n";
      std::fputs(message.c_str(), stderr);
      exit_program(1);
    }
  } else {
    show_menu(session.screen.canvas, session.screen.menu_table[MenuIndex::main]);
    main_menu_loop(chart, session.screen);
  }
  fg_shutdown();
  exit_program(0);
}

}  // namespace

void run_zembra(int argc, char** argv) {
  // Before anything touches the terminal or a file: a signal at any moment gives the
  // terminal back and removes a half-written save.
  install_signal_handlers();
  try {
    run_program(argc, argv);
  } catch (const std::bad_alloc&) {
    // A table, row, series or text that could not be allocated.
    report_error("Out of memory (malloc failed)");
  }
}
