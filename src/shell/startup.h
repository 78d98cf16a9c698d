// The start-up step that follows reading a chart description: what reading leaves to
// its caller. Used by the program's run and by the whole-program fuzz targets.
#pragma once

#include "document/reader.h"

// Builds the series and key, puts back the ranges the file gave, scales and draws the
// chart. A range that leaves no positive span or increment ends the program.
void complete_chart(const RememberedRanges& file);
