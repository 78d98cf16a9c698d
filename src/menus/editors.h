// The editing commands run from the sub-menus: the title editor (titles menu), XY pair
// entry (data layout menu) and the rescale command (axes menu). Each works on the chart
// document through line editor prompts; none redraws: the calling menu does that.
#pragma once

#include <string>

#include "layout/chart.h"
#include "screen/menu_record.h"

// Runs the edit titles menu until Enter or Escape: title lines, TITLEC, TITLEV, first
// TITLEG, column titles, row titles and floating titles.
void title_editor(ChartDocument& doc, Screen& screen);

// Replaces the XY pair list with typed pairs; returns once the user has finished and
// at least one pair exists, or at the end of input (the list then as far as it got).
void xy_pair_entry(Canvas& canvas, ChartDocument& doc);

// Asks for new x and y ranges and increments; applies them only when both are valid
// (otherwise the bad value message, nothing changed).
void rescale_command(Canvas& canvas, Chart& chart);

// Reading numbers from typed answers the way the prompts describe them ("%f" and "%d"
// fields separated by commas, blanks allowed around them), with out-of-range numbers
// saturated instead of undefined. `pattern` holds 'f' (float), 'd' (int) and ','
// (a comma with optional blanks around it); returns how many numbers were read before
// the first mismatch.
int scan_numbers(const std::string& text, const char* pattern, float* floats, int* ints);
