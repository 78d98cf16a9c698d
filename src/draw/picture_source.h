// The chart as the source of a vector picture: drawn again for the recorder, titled
// with the document's title lines.
#pragma once

#include "devices/picture_file.h"
#include "layout/chart.h"
#include "screen/menu_record.h"

// A source that redraws `chart` on `screen` (both must outlive it).
PictureSource chart_picture_source(const Chart& chart, Screen& screen);
