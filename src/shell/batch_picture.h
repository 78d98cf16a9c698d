// The picture a batch run writes: the drawn chart as MSP or PNG (a PNG carrying the
// chart's title and description as text). Used by batch runs and the watch.
#pragma once

#include "layout/chart.h"
#include "screen/menu_record.h"

// Writes the picture on the device, drawn from `chart` on `screen`, to `file_name` (an
// SVG or PDF picture draws it again). 0 on success, else the errno value saying why it
// failed (the file is then as it was, or absent).
int write_batch_picture(const Chart& chart, Screen& screen, const char* file_name);
