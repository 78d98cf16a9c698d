#include "shell/watch.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "devices/graphics.h"
#include "document/data_file.h"
#include "draw/key.h"
#include "draw/redraw.h"
#include "menus/main_menu.h"
#include "platform/errors.h"
#include "platform/file_watch.h"
#include "platform/input.h"
#include "platform/one_shot_timer.h"
#include "platform/signals.h"
#include "screen/line_editor.h"
#include "shell/batch_picture.h"
#include "shell/display_startup.h"

namespace {

// Ends the run over a command line that cannot be watched.
[[noreturn]] void refuse(const char* message) {
  std::fputs(message, stderr);
  exit_program(2);
}

void print_error(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// What a batch watch prints for a save that does not read: the message and its place
// as a batch run prints them, then that the picture stays.
void report_unread_save(const FatalError& error) {
  std::string text = error.message + "\n";
  if (!error.context.empty()) text += error.context + "\n";
  text += "Not drawn; waiting for the next save\n";
  print_error(text);
}

// The same in the message box of an interactive watch: the message, then its place.
void show_unread_save(Canvas& canvas, const FatalError& error) {
  message_box(canvas, error.context.empty() ? error.message : error.message + " " + error.context);
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// The file a watch reads and the files it follows: the chart file (or a data file
// charted directly) and the data files the chart names. A chart that names other
// files after a save is followed to them.
class WatchedChart {
 public:
  WatchedChart(ChartSession& session, std::string chart_file, const ReaderOptions& reading)
      : session_(session), chart_file_(std::move(chart_file)), reading_(reading) {}

  const std::string& chart_file() const { return chart_file_; }
  FileWatch& files() { return files_; }

  // Starts watching the chart file; false (errno says why) when it cannot be.
  bool start() { return files_.ok() && files_.watch({chart_file_}); }

  // False while the chart file is missing: an editor that deletes the file and
  // writes it anew is still saving, and the next event comes when it is there.
  bool present() const { return access(chart_file_.c_str(), F_OK) == 0 || errno != ENOENT; }

  // Reads and draws the chart again (read_chart_file), then follows the data files it
  // names; after a save that does not read, those it names up to the error as well as
  // those the last good chart named.
  std::optional<FatalError> read() {
    std::vector<std::string> named;
    std::optional<FatalError> failure = read_chart_file(session_, chart_file_, reading_, &named);
    if (failure) named.insert(named.end(), data_files_.begin(), data_files_.end());
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    data_files_ = named;
    named.insert(named.begin(), chart_file_);
    // A data file in a folder that cannot be watched is read at the chart's next
    // save all the same.
    files_.watch(named);
    return failure;
  }

 private:
  ChartSession& session_;
  const std::string chart_file_;
  const ReaderOptions reading_;
  FileWatch files_;
  std::vector<std::string> data_files_;  // named by the chart, sorted
};

// The batch watch: a picture written at the start and after every save, until a
// stop signal.
[[noreturn]] void run_batch_watch(WatchedChart& watched, ChartSession& session,
                                  const char* picture_file) {
  // Stop signals wait for the poll, so a picture is never left half written.
  StopSignals stop;
  display_startup(session, RunKind::batch);

  const auto draw = [&] {
    if (!watched.present()) return;
    if (std::optional<FatalError> failure = watched.read()) {
      report_unread_save(*failure);
      return;
    }
    if (const int reason = write_batch_picture(session.chart, session.screen, picture_file)) {
      print_error(std::string("Error writing ") + picture_file + ": " + std::strerror(reason) +
                  "\n");
    }
  };

  FileWatch& files = watched.files();
  draw();
  for (;;) {
    pollfd waits[2] = {{files.fd(), POLLIN, 0}, {stop.fd(), POLLIN, 0}};
    const int ready = poll(waits, stop.ok() ? 2 : 1, files.settle_timeout_ms());
    if (ready < 0 && errno != EINTR) {
      print_error("Cannot watch " + watched.chart_file() + ": " + std::strerror(errno) + "\n");
      fg_shutdown();
      exit_program(1);
    }
    if (stop.arrived()) break;
    files.take_events();
    if (files.settle_timeout_ms() == 0) {
      files.clear_pending();
      draw();
    }
  }
  fg_shutdown();
  exit_program(0);
}

// The interactive watch: the main menu as in any interactive run, and between two
// commands the chart read again once a save has settled. Menu changes not saved to
// the file give way to the file's new text.
[[noreturn]] void run_interactive_watch(WatchedChart& watched, ChartSession& session) {
  display_startup(session, RunKind::interactive);
  Chart& chart = session.chart;
  std::optional<FatalError> failure = watched.read();
  if (failure) {
    // Nothing good to show yet: an empty chart under the command bar until a save
    // reads. Its save prompt offers no name, so the chart file being written in the
    // editor is not offered to be overwritten by an empty chart.
    chart.doc = ChartDocument();
    chart.doc.input_file_name.clear();
    const RememberedRanges none{MISSING_VALUE, MISSING_VALUE, MISSING_VALUE,
                                MISSING_VALUE, MISSING_VALUE, MISSING_VALUE};
    complete_chart(session, none);
  }
  show_menu(session.screen.canvas, session.screen.menu_table[MenuIndex::main]);
  if (failure) show_unread_save(session.screen.canvas, *failure);

  FileWatch& files = watched.files();
  // Wakes the loop once a change has been still long enough to read.
  OneShotTimer settle;
  Input& input = program_input();
  input.watch(files.fd());
  if (settle.ok()) input.watch(settle.fd());
  main_menu_loop(chart, session.screen, [&](int) {
    files.take_events();
    settle.stop();
    const int wait = files.settle_timeout_ms();
    if (wait < 0) return;
    if (wait > 0 && settle.ok()) {
      settle.start(wait);
      return;
    }
    files.clear_pending();
    if (!watched.present()) return;
    if (std::optional<FatalError> unread = watched.read())
      show_unread_save(session.screen.canvas, *unread);
  });
  input.unwatch(files.fd());
  if (settle.ok()) input.unwatch(settle.fd());
  fg_shutdown();
  exit_program(0);
}

}  // namespace

bool take_watch_option(std::vector<char*>& args) {
  bool wanted = false;
  for (size_t i = 1; i < args.size();) {
    if (std::strcmp(args[i], "--watch") == 0) {
      wanted = true;
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return wanted;
}

void check_watch_command_line(const std::string& chart_file, bool text_run) {
  if (chart_file == "-")
    refuse(
        "--watch needs a chart file: standard input (\"-\") is read once and cannot be watched\n");
  if (text_run) refuse("--watch does not go with --text or --describe\n");
}

std::optional<FatalError> read_chart_file(ChartSession& session, const std::string& chart_file,
                                          const ReaderOptions& reading,
                                          std::vector<std::string>* named_data_files) {
  ReaderOptions options = reading;
  options.named_data_files = named_data_files;
  RememberedRanges ranges{};
  ChartDocument doc;
  std::optional<FatalError> failure = catch_fatal_errors([&] {
    if (is_data_file_name(chart_file)) {
      // Charted directly, as a chart naming only that file; a save offers a chart
      // file beside it.
      doc = read_data_file_chart(chart_file.c_str(), ranges, options);
      doc.input_file_name = chart_file_name_for(chart_file);
      return;
    }
    std::unique_ptr<FILE, FileCloser> input(std::fopen(chart_file.c_str(), "r"));
    if (!input) fatal_error("Could not open file " + chart_file);
    doc = read_chart_description(input.get(), chart_file.c_str(), ranges, options);
    doc.input_file_name = chart_file;
  });
  if (failure) return failure;

  // The chart as it was stays at hand (moved, not copied) until the new one is
  // complete.
  Chart& chart = session.chart;
  Chart previous = std::move(chart);
  chart.doc = std::move(doc);
  failure = catch_fatal_errors([&] {
    error_context = "in " + chart_file;
    complete_chart(session, ranges);
  });
  if (failure) {
    chart = std::move(previous);
    catch_fatal_errors([&] {
      build_key_text(chart, session.screen);
      redraw_chart(chart, session.screen);
    });
  }
  return failure;
}

void run_watch(ChartSession& session, const std::string& chart_file, const char* picture_file,
               const ReaderOptions& reading) {
  WatchedChart watched(session, chart_file, reading);
  if (!watched.start()) {
    print_error("Cannot watch " + chart_file + ": " + std::strerror(errno) + "\n");
    exit_program(1);
  }
  if (picture_file) run_batch_watch(watched, session, picture_file);
  run_interactive_watch(watched, session);
}
