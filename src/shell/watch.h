// --watch: the chart drawn again each time its file, or a data file it names, is
// saved. A batch watch writes the picture anew after each save until a stop signal
// (Ctrl-C, SIGTERM, SIGHUP) ends it with status 0; a save that does not read is
// reported on standard error and the last good picture stays. An interactive watch
// draws on the display and reads the chart again whenever the main loop waits for a
// command; a save that does not read is shown in the message box and the last good
// chart stays.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/reader.h"
#include "platform/caught_errors.h"
#include "shell/startup.h"

// Takes every --watch out of `args` (args[0], the program, stays); true when there
// was one.
bool take_watch_option(std::vector<char*>& args);

// Ends a watch run whose command line cannot be watched with a message on standard
// error and status 2: a chart read from standard input ("-") or a text run.
void check_watch_command_line(const std::string& chart_file, bool text_run);

// Reads `chart_file` into the session's chart, completes and draws it: a chart
// description, or a CSV or TSV data file charted directly. Every data file the chart
// names is added to `named_data_files` (when not null), also when reading fails. A
// file that cannot be opened or does not read comes back as the error, and the
// session's chart is then the chart as it was before, drawn again when it had been
// changed on the way.
std::optional<FatalError> read_chart_file(ChartSession& session, const std::string& chart_file,
                                          const ReaderOptions& reading,
                                          std::vector<std::string>* named_data_files = nullptr);

// Starts the device and watches `chart_file` and the data files it names: draws it now
// and again after every save. With a `picture_file` (batch) the picture is written each
// time, until a stop signal; without (interactive) the main menu runs on the display,
// with the keystroke script when one is open, until Q. Exit status 0. The chart file
// must exist when it starts (the caller has checked).
[[noreturn]] void run_watch(ChartSession& session, const std::string& chart_file,
                            const char* picture_file, const ReaderOptions& reading);
