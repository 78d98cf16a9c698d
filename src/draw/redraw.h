// The redraw cycle: the whole picture painted from the document and series in a fixed
// order, and the rebuild of the derived series and key.
#pragma once

#include "layout/chart.h"
#include "screen/menu_record.h"

// Erases the display and paints the complete chart; the main menu stays shown if it was.
void redraw_chart(const Chart& chart, Screen& screen);

// build_series for the current data layout, then build_key_text.
void rebuild_series_and_key(Chart& chart, Screen& screen);
