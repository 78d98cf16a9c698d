// A timer as a descriptor (timerfd on Linux): readable once the time set has passed,
// so a wait for it can share one poll with keys and other descriptors.
#pragma once

class OneShotTimer {
 public:
  // Opens the descriptor; ok() tells whether that worked (errno then says why).
  OneShotTimer();
  ~OneShotTimer();
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The descriptor to poll for reading; -1 when not ok.
  int fd() const { return fd_; }

  // Makes the descriptor readable `milliseconds` from now (at least 1), in place of
  // any time set before.
  void start(int milliseconds);
  // Takes back a time that has passed or is still set: the descriptor is not readable
  // until the next start.
  void stop();

 private:
  int fd_ = -1;
};
