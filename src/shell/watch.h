// --watch: the chart drawn again each time its file is saved. A batch watch writes
// the picture anew after each save until a stop signal (Ctrl-C, SIGTERM, SIGHUP)
// ends it with status 0. A save that does not read is reported on standard error and
// the last good picture stays.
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

// Reads the chart file `chart_file` into the session's chart, completes and draws it.
// A file that cannot be opened or does not read comes back as the error, and the
// session's chart is then the chart as it was before (not drawn again).
std::optional<FatalError> read_chart_file(ChartSession& session, const std::string& chart_file,
                                          const ReaderOptions& reading);

// Starts the device and watches `chart_file`: draws it now and again after every
// save. With a `picture_file` (batch) the picture is written each time, until a stop
// signal; then exit status 0. The chart file must exist when it starts (the caller
// has checked).
[[noreturn]] void run_watch(ChartSession& session, const std::string& chart_file,
                            const char* picture_file, const ReaderOptions& reading);
