// Start-up and reset: the one start-up of a chart surface, the step that follows
// reading a chart description, and the one reset of all program-wide state. Used by
// the program's run, tests, fuzz targets and benchmarks alike.
#pragma once

#include "document/reader.h"

// Which device a chart surface is started on.
enum class SurfaceDevice {
  ram,        // the RAM device
  display,    // the display device FG_DISPLAY names, or one sensed
  installed,  // the device a caller has installed already
};

// Starts the device, then computes the plot box and outer plot box and initialises
// the menu records for it. False (nothing else done) when the device cannot be
// started.
bool start_chart_surface(SurfaceDevice device);

// Builds the series and key, puts back the ranges the file gave, scales and draws the
// chart. A range that leaves no positive span or increment ends the program.
void complete_chart(const RememberedRanges& file);

// Every program-wide record back to its start state: document, series and axis title
// references, key, scales and plot boxes, menu records, key reading, the device (shut
// down), the error context, the batch-run and reader-warning settings, the
// evaluator's error handler and the test seams of reading and saving. Program exits are left as the
// caller set them.
void reset_program_state();
