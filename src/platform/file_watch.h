// Noticing that files were saved, on Linux through inotify. Each file is watched
// through its folder, so that every way an editor saves is seen: writing in place,
// truncating and writing, writing a temporary file and renaming it over the name,
// deleting and writing anew. One descriptor for all files, to wait on in the same
// poll as everything else; no thread, no polling of the files.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

class FileWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // How long a changed file must be still before it is read: quiet time after the last
  // change, and how long a file still open for writing (changed, not yet closed) is
  // waited for before it is read anyway.
  static constexpr std::chrono::milliseconds QUIET{40};
  static constexpr std::chrono::milliseconds WRITER_QUIET{1000};

  // Opens the inotify descriptor; ok() tells whether that worked (errno then says why).
  FileWatch();
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The descriptor to poll for reading; -1 when not ok.
  int fd() const { return fd_; }

  // Watches exactly `files` from now on (a symbolic link also through the folder of the
  // file it names). False, with errno set, when a folder cannot be watched; the
  // others are watched all the same.
  bool watch(const std::vector<std::string>& files);

  // Reads the events waiting on fd() (never blocks). True when one of them concerns a
  // watched file, which is then pending until it has been still long enough.
  bool take_events(Clock::time_point now = Clock::now());

  // True when a change is pending.
  bool pending() const { return pending_; }

  // Milliseconds to wait before the pending change is still enough to read: 0 when it
  // is, -1 when nothing is pending (wait for events only).
  int settle_timeout_ms(Clock::time_point now = Clock::now()) const;

  // The pending change is being read: forget it.
  void clear_pending();

 private:
  struct Folder {
    std::set<std::string> names;  // file names in the folder that are watched
  };
  int fd_ = -1;
  std::map<int, Folder> folders_;       // by watch descriptor
  std::set<std::string> open_writers_;  // folder/name changed since its last close
  bool pending_ = false;
  Clock::time_point last_change_{};
};
