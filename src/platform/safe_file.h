// The one way the program writes a file: into a temporary file beside the target,
// which is flushed, synced and then renamed over the target, so that a save that
// fails leaves the earlier file byte for byte as it was. Used by every save (MSP and
// PNG pictures, chart descriptions).
#pragma once

#include <cstdio>
#include <functional>

// Writes the file `target` with what `fill` puts into the stream it is given (fill
// returns false when it failed). The temporary file is made in the target's folder;
// when the target is a symbolic link, the file the link finally names is replaced and
// the link kept. The new file gets the permissions of the file it replaces (a new file
// those of open with 0666 and the umask). Returns 0 on success, else the errno value of
// the first failure (EIO when fill failed without one); the target is then unchanged
// and no temporary file remains.
int write_file_safely(const char* target, const std::function<bool(std::FILE*)>& fill);

// Test seam: the next saves fail at this step, as a full disk or a failing device
// would make them; none for normal saves.
enum class SaveFault { none, create, write, sync, rename };
void set_save_fault_for_testing(SaveFault fault);
