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
