// The key (legend): its text, width and box placement, and its painting with samples.
// The key's text, entry count, width and cell are fields of the chart; its box is the
// screen's MenuIndex::key_box record.
#pragma once

#include "layout/chart.h"
#include "screen/menu_record.h"

// Rebuilds key text, entry count and width, and places the key box for KEYPOS.
void build_key_text(Chart& chart, Screen& screen);

// Paints the key box and its samples when KEY is on.
void draw_key(const Chart& chart, Screen& screen);
