// Start-up: what a run works on (the chart and the screen showing it), the one
// start-up of a chart surface and the step that follows reading a chart description.
// Used by the program's run, tests, fuzz targets and benchmarks of the whole program.
#pragma once

#include "devices/graphics.h"
#include "document/reader.h"
#include "layout/chart.h"
#include "screen/menu_record.h"

// The chart of a run and the screen that shows it. The screen's toggle menus point at
// the chart's document, so a session stays where it was made.
struct ChartSession {
  ChartSession() = default;
  ChartSession(const ChartSession&) = delete;
  ChartSession& operator=(const ChartSession&) = delete;

  Chart chart;
  Screen screen{Canvas(fg_graphics)};
};

// Which device a chart surface is started on.
enum class SurfaceDevice {
  ram,        // the RAM device
  display,    // the display device FG_DISPLAY names, or one sensed
  installed,  // the device a caller has installed already
};

// Starts the device, then computes the session's plot box and outer plot box and
// initialises its menu records for it. False (nothing else done) when the device
// cannot be started.
bool start_chart_surface(ChartSession& session, SurfaceDevice device);

// Builds the series and key, puts back the ranges the file gave, scales and draws the
// chart. A range that leaves no positive span or increment ends the program.
void complete_chart(ChartSession& session, const RememberedRanges& file);

// complete_chart for a document read elsewhere (a round trip's completion step): `doc`
// becomes the session's chart, is completed and drawn, and is handed back completed.
void complete_document(ChartSession& session, ChartDocument& doc, const RememberedRanges& file);
