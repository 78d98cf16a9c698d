// The chart description reader: reads a chart description file into a document.
// The end-of-file steps that build, scale and draw are run by the caller with the
// ranges remembered here.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "document/document.h"

// The range keywords as given in the file; MISSING_VALUE (1.0e10) when not given.
struct RememberedRanges {
  float MINX, MAXX, XINC, MINY, MAXY, YINC;
};

// Called with each reader error message and the document as read up to the error,
// after error_context is set and before report_error; a test installs one that throws
// to see them.
using ReaderErrorSink = void (*)(const std::string& message, const ChartDocument& read_so_far);

// How one file is read.
struct ReaderOptions {
  // Warnings on standard error, naming the file and line, about a line whose text
  // before its colon is a single word that is no keyword and about a cell that is no
  // number (both are still read as the format says: a data line, an empty cell). Ten
  // are shown, then a count of the rest. Off in quiet runs (-q).
  bool warnings = true;
  // The one-pass reading of plain data lines; a test turns it off to compare it with
  // the general line reading it stands in for.
  bool quick_lines = true;
  // Test seams: the error sink (null for none), and the n-th table allocation of the
  // reader (a row, a row or column title, a floating title, an XY pair) failing as if
  // memory ran out (0 for never).
  ReaderErrorSink error_sink = nullptr;
  int allocation_failure = 0;
  // When set, gets the path of every data file the chart names as the name is met,
  // before the file is read, so also when it then does not read (a watch follows it).
  std::vector<std::string>* named_data_files = nullptr;
};

// Reads `in` into a new document (every error ends the program through report_error,
// followed by a line naming `file_name` and the line). Completes the default layout,
// chart type and XY pair. The document's text buffer holds the last line read.
ChartDocument read_chart_description(FILE* in, const char* file_name, RememberedRanges& ranges,
                                     const ReaderOptions& options = {});

// Reads the data file `path` (CSV or TSV) as the chart a chart file naming only that
// file gives, the way read_chart_description reads a chart file.
ChartDocument read_data_file_chart(const char* path, RememberedRanges& ranges,
                                   const ReaderOptions& options = {});
