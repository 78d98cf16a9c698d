// The chart description writer: saves the document in the reader's format.
#pragma once

#include "document/document.h"

// Writes `doc` to `file_name` through write_file_safely, so a failed save
// leaves any earlier file untouched. 1 on success; 0 on failure, with errno saying why.
int write_chart_description(const ChartDocument& doc, const char* file_name);
