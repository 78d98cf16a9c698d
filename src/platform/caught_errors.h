// Fatal errors as values. Normally report_error and fatal_error end the program; while
// work runs under catch_fatal_errors they hand their message back to the caller
// instead, so a loop that reads a chart again and again (the watch) can report a file
// that does not read and carry on with the chart it had.
#pragma once

#include <functional>
#include <optional>
#include <string>

// What a fatal error would have printed: the message and the line naming where it
// happened (error_context at that moment; empty for none).
struct FatalError {
  std::string message;
  std::string context;
};

// Runs `work`. When it ends in report_error or fatal_error, or runs out of memory,
// the error comes back as a value: nothing is printed, the display keeps running, no
// key is waited for and error_context is cleared. Empty when `work` returned normally.
// What `work` built before the error is unwound (destructors run).
std::optional<FatalError> catch_fatal_errors(const std::function<void()>& work);

// True inside catch_fatal_errors; the error operations then call throw_caught_error.
bool catching_fatal_errors();

// Hands `message` (with error_context) back to the nearest catch_fatal_errors.
[[noreturn]] void throw_caught_error(const std::string& message);
