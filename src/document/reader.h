// The chart description reader: fills the chart document from a chart description
// file. The end-of-file steps that build, scale and draw are run by the caller with
// the ranges remembered here.
#pragma once

#include <cstdio>

// The range keywords as given in the file; MISSING_VALUE (1.0e10) when not given.
struct RememberedRanges {
  float MINX, MAXX, XINC, MINY, MAXY, YINC;
};

// Reads `in` into the document (every error ends the program through report_error,
// followed by a line naming `file_name` and the line). Completes the default layout,
// chart type and XY pair. Returns 1.
int read_chart_description(FILE* in, const char* file_name, RememberedRanges& ranges);

// Reads the data file `path` (CSV or TSV) as the chart a chart file naming only that
// file gives, the way read_chart_description does. Returns 1.
int read_data_file_chart(const char* path, RememberedRanges& ranges);

// Reading warns on standard error, naming the file and line, about a line whose text
// before its colon is a single word that is no keyword and about a cell that is no
// number (both are still read as the format says: a data line, an empty cell). Ten
// are shown, then a count of the rest. On unless turned off (quiet runs).
void set_reader_warnings(bool on);
