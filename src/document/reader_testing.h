// Test seams of the chart description reader (not used by the program itself).
#pragma once

#include <string>

// Called with each reader error message, after error_context is set and before
// report_error; a test installs one that throws to see the message. Null for none.
using ReaderErrorSink = void (*)(const std::string& message);
void set_reader_error_sink(ReaderErrorSink sink);

// Makes the n-th later table allocation of the reader (a row, a row or column
// title, a floating title, an XY pair) fail as if memory ran out; 0 for never.
void set_reader_allocation_failure(int n);

// Turns the one-pass reading of plain data lines off (false) or on, so a test can
// compare it with the general line reading it stands in for.
void set_reader_quick_lines(bool on);
