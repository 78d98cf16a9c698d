#include "platform/file_watch.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Everything that says a file in the folder has new contents or a new file under its
// name; not opening or reading, so our own reading of the file does not count.
constexpr uint32_t WATCH_MASK = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_ATTRIB | IN_DONT_FOLLOW | IN_ONLYDIR;

// Splits a path into its folder ("." for none) and its last name.
void split_path(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace

FileWatch::FileWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatch::~FileWatch() {
  if (fd_ >= 0) close(fd_);
}

bool FileWatch::watch(const std::vector<std::string>& files) {
  if (fd_ < 0) return false;
  std::vector<std::string> paths;
  for (const std::string& file : files) {
    paths.push_back(file);
    // An editor saving through a symbolic link replaces the file the link names.
    char resolved[PATH_MAX];
    if (realpath(file.c_str(), resolved) && file != resolved) paths.push_back(resolved);
  }
  std::map<int, Folder> folders;
  bool all = true;
  int first_errno = 0;
  for (const std::string& path : paths) {
    std::string folder, name;
    split_path(path, folder, name);
    const int wd = inotify_add_watch(fd_, folder.c_str(), WATCH_MASK);
    if (wd < 0) {
      if (all) first_errno = errno;
      all = false;
      continue;
    }
    folders[wd].names.insert(name);
  }
  for (const auto& [wd, folder] : folders_) {
    if (!folders.count(wd)) inotify_rm_watch(fd_, wd);
  }
  folders_ = std::move(folders);
  if (!all) errno = first_errno;
  return all;
}

bool FileWatch::take_events(Clock::time_point now) {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        changed = true;  // events were lost: one of them may have been ours
        continue;
      }
      const auto folder = folders_.find(event->wd);
      if (folder == folders_.end() || event->len == 0) continue;
      const std::string name(event->name);
      if (!folder->second.names.count(name)) continue;
      changed = true;
      const std::string key = std::to_string(event->wd) + "/" + name;
      // A file changed and not yet closed is still being written.
      if (event->mask & IN_MODIFY) {
        open_writers_.insert(key);
      } else if (event->mask & (IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) {
        open_writers_.erase(key);
      }
    }
  }
  if (changed) {
    pending_ = true;
    last_change_ = now;
  }
  return changed;
}

int FileWatch::settle_timeout_ms(Clock::time_point now) const {
  if (!pending_) return -1;
  const auto wait = open_writers_.empty() ? QUIET : WRITER_QUIET;
  const auto still = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_change_);
  if (still >= wait) return 0;
  return static_cast<int>((wait - still).count());
}

void FileWatch::clear_pending() {
  pending_ = false;
  // A writer that kept a file open past the wait has gone quiet; its next change
  // starts the count again.
  open_writers_.clear();
}
