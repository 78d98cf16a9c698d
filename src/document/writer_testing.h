// Test seam of the chart description writer (not used by the program itself).
#pragma once

// While on, the writer's temporary file sends its bytes to /dev/full, so the save
// fails the way it does on a full disk.
void set_writer_disk_full(bool on);
