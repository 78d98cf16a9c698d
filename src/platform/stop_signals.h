// The signals that ask a long run to stop (Ctrl-C's SIGINT, SIGTERM, SIGHUP) as a
// descriptor to poll, so that the run stops between two steps of its own and never in
// the middle of writing a file.
#pragma once

#include <signal.h>

class StopSignals {
 public:
  // Blocks the three signals and opens a descriptor that becomes readable when one
  // arrives; ok() tells whether that worked (the signals then act as before).
  StopSignals();
  // Closes the descriptor and puts the signal mask back as it was.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The descriptor to poll for reading; -1 when not ok.
  int fd() const { return fd_; }

  // True when a stop signal has arrived (reads it; never blocks).
  bool arrived();

 private:
  int fd_ = -1;
  bool blocked_ = false;
  sigset_t old_mask_{};  // the mask in force before
};
