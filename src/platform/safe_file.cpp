#include "platform/safe_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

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

// Creates a new file in `folder`; its name goes to `name`. -1 with errno on failure.
int create_temporary(const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + ".zembra-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

int error_or(int fallback) {
  return errno != 0 ? errno : fallback;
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

  std::string temporary;
  const int fd = create_temporary(folder_of(file), temporary);
  if (fd < 0) return error_or(EIO);
  struct stat old;
  int error = 0;
  if (stat(file.c_str(), &old) == 0 && fchmod(fd, old.st_mode & 07777) != 0) error = error_or(EIO);
  std::FILE* stream = error == 0 ? fdopen(fd, "wb") : nullptr;
  if (!stream) {
    if (error == 0) error = error_or(EIO);
    ::close(fd);
    unlink(temporary.c_str());
    return error;
  }

  errno = 0;
  if (!fill(stream) || std::ferror(stream)) error = error_or(EIO);
  if (error == 0 && save_fault == SaveFault::write) error = ENOSPC;
  if (std::fflush(stream) != 0 && error == 0) error = error_or(EIO);
  if (error == 0 && (save_fault == SaveFault::sync || fsync(fileno(stream)) != 0))
    error = save_fault == SaveFault::sync ? EIO : error_or(EIO);
  if (std::fclose(stream) != 0 && error == 0) error = error_or(EIO);
  if (error == 0 && save_fault == SaveFault::rename) error = EXDEV;
  if (error == 0 && std::rename(temporary.c_str(), file.c_str()) != 0) error = error_or(EIO);
  if (error != 0) unlink(temporary.c_str());
  return error;
}
