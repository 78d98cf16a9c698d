// The one way the program writes a file. A new file, or a regular file with one link
// whose owner, group and mode the new file can keep, is written into a temporary file
// beside it, which is flushed, synced and then renamed over it, so that a save that
// fails leaves the earlier file byte for byte as it was. Anything else (a device, a
// FIFO, a file with a second hard link, another user's file, a file in a folder we
// may not write to) is written in place: truncated, written and synced, never
// replaced. Used by every save (MSP and PNG pictures, chart descriptions).
#pragma once

#include <cstdio>
#include <functional>

// Writes the file `target` with what `fill` puts into the stream it is given (fill
// returns false when it failed). The temporary file is made in the target's folder;
// when the target is a symbolic link, the file the link finally names is written and
// the link kept. A replaced file keeps its owner, group and mode (a new file gets
// those of open with 0666 and the umask). A FIFO without a reader fails at once
// (ENXIO). Returns 0 on success, else the errno value of the first failure (EIO when
// fill failed without one); a replaced target is then unchanged (one written in place
// holds what was written) and no temporary file remains.
int write_file_safely(const char* target, const std::function<bool(std::FILE*)>& fill);

// Test seam: the next saves fail at this step, as a full disk or a failing device
// would make them; none for normal saves.
enum class SaveFault { none, create, write, sync, rename };
void set_save_fault_for_testing(SaveFault fault);
