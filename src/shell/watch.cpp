#include "shell/watch.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "devices/graphics.h"
#include "platform/errors.h"
#include "platform/file_watch.h"
#include "platform/signals.h"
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

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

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
                                          const ReaderOptions& reading) {
  Chart& chart = session.chart;
  ChartDocument last_good = chart.doc;
  std::optional<FatalError> failure = catch_fatal_errors([&] {
    std::unique_ptr<FILE, FileCloser> input(std::fopen(chart_file.c_str(), "r"));
    if (!input) fatal_error("Could not open file " + chart_file);
    RememberedRanges ranges;
    ChartDocument doc = read_chart_description(input.get(), chart_file.c_str(), ranges, reading);
    doc.input_file_name = chart_file;
    chart.doc = std::move(doc);
    error_context = "in " + chart_file;
    complete_chart(session, ranges);
  });
  if (failure) chart.doc = std::move(last_good);
  return failure;
}

void run_watch(ChartSession& session, const std::string& chart_file, const char* picture_file,
               const ReaderOptions& reading) {
  if (!picture_file)
    refuse("--watch needs a picture to write: zembra --watch chart-file picture.png\n");
  // Stop signals wait for the poll, so a picture is never left half written.
  StopSignals stop;
  FileWatch files;
  if (!files.ok() || !files.watch({chart_file})) {
    print_error("Cannot watch " + chart_file + ": " + std::strerror(errno) + "\n");
    exit_program(1);
  }
  display_startup(session, RunKind::batch);

  const auto draw = [&] {
    // A save that deletes the file and writes it anew is still under way.
    if (access(chart_file.c_str(), F_OK) != 0 && errno == ENOENT) return;
    if (std::optional<FatalError> failure = read_chart_file(session, chart_file, reading)) {
      report_unread_save(*failure);
      return;
    }
    if (const int reason = write_batch_picture(session.chart, session.screen, picture_file)) {
      print_error(std::string("Error writing ") + picture_file + ": " + std::strerror(reason) +
                  "\n");
    }
  };

  draw();
  for (;;) {
    pollfd waits[2] = {{files.fd(), POLLIN, 0}, {stop.fd(), POLLIN, 0}};
    const int ready = poll(waits, stop.ok() ? 2 : 1, files.settle_timeout_ms());
    if (ready < 0 && errno != EINTR) {
      print_error("Cannot watch " + chart_file + ": " + std::strerror(errno) + "\n");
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
