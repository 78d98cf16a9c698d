// Reading a chart description, saving it and reading the save again must give the
// same document: the check shared by the round-trip test and its fuzz target.
#pragma once

#include <functional>
#include <string>

#include "document/reader.h"

// Reads `text` as a chart description, fixes the ranges the file left to automatic
// scaling at `automatic` (as completing the chart would fix them), saves the document
// to `path` and reads that back. Returns what differs between the two readings (the
// document's fields, and the ranges read back against the ones saved); empty when
// nothing does. Errors end the program as reading always does; `first_read`, when
// given, is set once `text` has been read, so that an error after it is known to be
// the save's. Both readings are read with `options`, taking the chart to be
// `chart_name` (the folder its data files are named from).
std::string round_trip_difference(const std::string& text, const std::string& path,
                                  float automatic = 1.0f, bool* first_read = nullptr,
                                  const ReaderOptions& options = {},
                                  const std::string& chart_name = "round trip");

// Completes `doc`, just read, with the ranges the file gave, as start-up completes a
// chart.
using CompleteChart = std::function<void(ChartDocument& doc, const RememberedRanges& file)>;

// The same with the chart completed after each reading by `complete`: the ranges and
// increments that completion works out are saved and must read back as they were.
std::string round_trip_difference(const std::string& text, const std::string& path,
                                  const CompleteChart& complete, bool* first_read = nullptr,
                                  const ReaderOptions& options = {});
