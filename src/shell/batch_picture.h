// The picture a batch run writes: the drawn chart as MSP or PNG (a PNG carrying the
// chart's title and description as text). Used by batch runs and the watch.
#pragma once

#include "layout/chart.h"

// Writes the picture on the device, drawn from `chart`, to `file_name`. 0 on success,
// else the errno value saying why it failed (the file is then as it was, or absent).
int write_batch_picture(const Chart& chart, const char* file_name);
