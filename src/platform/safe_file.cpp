#include "platform/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/signals.h"

namespace {

// Test-only fault hook (deliberate global): set by tests only, none in the program.
SaveFault save_fault = SaveFault::none;

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The file a chain of symbolic links finally names (the path itself when it is no
// link, or does not exist yet). False with errno set for a loop or an unreadable link.
bool final_target(const std::string& path, std::string& out) {
  out = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(out.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (hops == 40) {
      errno = ELOOP;
      return false;
    }
    char link[PATH_MAX];
    const ssize_t n = readlink(out.c_str(), link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    out = link[0] == '/' ? std::string(link) : folder_of(out) + link;
  }
}

int error_or(int fallback) {
  return errno != 0 ? errno : fallback;
}

// Creates a new file in `folder`; its name goes to `name`, and to the signal handlers,
// which remove it if a signal ends the program before the save is done. -1 with errno
// on failure.
int create_temporary(const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + ".zembra-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const EndingSignalsHeld held;  // created and made known as one step
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) set_signal_removal_file(name.c_str());
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Removes the temporary file of a save that failed.
void remove_temporary(const std::string& name) {
  const EndingSignalsHeld held;
  unlink(name.c_str());
  set_signal_removal_file(nullptr);
}

// Puts the temporary file in the target's place, then syncs the folder so the new
// name survives a power loss as the file's bytes do. The folder's sync is not
// counted as a failure: the file is in place whatever it says, and some file systems
// cannot sync a folder at all.
int rename_into_place(const std::string& temporary, const std::string& file) {
  {
    const EndingSignalsHeld held;  // the name is either the old file or the new
    if (std::rename(temporary.c_str(), file.c_str()) != 0) return error_or(EIO);
    set_signal_removal_file(nullptr);
  }
  const std::string folder = folder_of(file);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
  return 0;
}

// Fills the open file `fd` (which it closes) and flushes it to the disk; `sync` is
// false for what cannot be synced (a device, a FIFO). 0 or the first errno.
int fill_and_close(int fd, bool sync, const std::function<bool(std::FILE*)>& fill) {
  std::FILE* stream = fdopen(fd, "wb");
  if (!stream) {
    const int error = error_or(EIO);
    ::close(fd);
    return error;
  }
  int error = 0;
  errno = 0;
  bool filled = false;
  try {
    filled = fill(stream);
  } catch (...) {
    std::fclose(stream);  // out of memory on the way, say: the file goes with it
    throw;
  }
  if (!filled || std::ferror(stream)) error = error_or(EIO);
  if (error == 0 && save_fault == SaveFault::write) error = ENOSPC;
  if (std::fflush(stream) != 0 && error == 0) error = error_or(EIO);
  if (error == 0 && save_fault == SaveFault::sync) error = EIO;
  if (error == 0 && sync && fsync(fileno(stream)) != 0) error = error_or(EIO);
  if (std::fclose(stream) != 0 && error == 0) error = error_or(EIO);
  return error;
}

enum class Way { replace, in_place, refuse };

// How `file` is saved: replaced through a temporary file beside it when that can
// keep everything the file is (a new file, or a regular file with one link); written
// in place otherwise (a device, a FIFO, a second hard link), so the thing the name
// stands for is never swapped for a plain file.
Way way_for(const std::string& file, struct stat& old, bool& exists) {
  exists = lstat(file.c_str(), &old) == 0;
  if (!exists) return Way::replace;
  if (S_ISREG(old.st_mode) && old.st_nlink == 1) return Way::replace;
  return Way::in_place;
}

// Makes the temporary file `fd` what the file it replaces was: owner, group, then
// mode (a change of owner clears the set-id bits). False when it cannot be.
bool take_over_identity(int fd, const struct stat& old) {
  if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
      fchown(fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  return fchmod(fd, old.st_mode & 07777) == 0;
}

// Opens `file` to be written in place: truncated, once open, when it is a regular
// file. A FIFO nobody reads fails at once (ENXIO) instead of waiting for a reader.
int open_in_place(const std::string& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || fcntl(fd, F_SETFL, 0) != 0 ||
      (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// The save in place, as careful editors make it when a file cannot be replaced:
// truncate, write, then sync (regular files only: devices and FIFOs have no disk).
int write_in_place(const std::string& file, const std::function<bool(std::FILE*)>& fill) {
  errno = 0;
  const int fd = open_in_place(file);
  if (fd < 0) return error_or(EIO);
  struct stat st;
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  return fill_and_close(fd, regular, fill);
}

}  // namespace

void set_save_fault_for_testing(SaveFault fault) {
  save_fault = fault;
}

int write_file_safely(const char* target, const std::function<bool(std::FILE*)>& fill) {
  if (!target || !*target) return ENOENT;
  std::string file;
  if (!final_target(target, file)) return error_or(EIO);
  if (save_fault == SaveFault::create) return EACCES;

  struct stat old;
  bool exists = false;
  if (way_for(file, old, exists) == Way::in_place) return write_in_place(file, fill);

  std::string temporary;
  errno = 0;
  const int fd = create_temporary(folder_of(file), temporary);
  if (fd < 0) {
    // A folder we may not write to: the file itself may still be ours to write. (Any
    // other failure, a full disk say, would fail in place too, after the truncation.)
    const int error = error_or(EIO);
    const bool no_permission = error == EACCES || error == EPERM;
    return exists && no_permission ? write_in_place(file, fill) : error;
  }
  if (exists && !take_over_identity(fd, old)) {
    // The file's owner, group or mode cannot be kept: it is written in place instead.
    ::close(fd);
    remove_temporary(temporary);
    return write_in_place(file, fill);
  }
  int error = 0;
  try {
    error = fill_and_close(fd, true, fill);
  } catch (...) {
    remove_temporary(temporary);
    throw;
  }
  if (error == 0 && save_fault == SaveFault::rename) error = EXDEV;
  if (error == 0) error = rename_into_place(temporary, file);
  if (error != 0) remove_temporary(temporary);
  return error;
}
