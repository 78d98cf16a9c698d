/*
 * Holds SIGINT, SIGTERM and SIGHUP back while an object lives and hands them out through a
 * non-blocking signalfd, so a long run can poll for a stop between its own steps. The constructor
 * blocks the signals before opening the descriptor, and unblocks them again if signalfd fails. The
 * destructor restores the saved mask only when the block took.
 */
#include "platform/stop_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace {

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

StopSignals::StopSignals() {
  const sigset_t set = stop_set();
  if (sigprocmask(SIG_BLOCK, &set, &old_mask_) != 0) return;
  blocked_ = true;
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    const int reason = errno;
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    blocked_ = false;
    errno = reason;
  }
}

StopSignals::~StopSignals() {
  if (fd_ >= 0) close(fd_);
  if (blocked_) sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

bool StopSignals::arrived() {
  if (fd_ < 0) return false;
  signalfd_siginfo info;
  bool any = false;
  for (;;) {
    const ssize_t n = read(fd_, &info, sizeof info);
    if (n == static_cast<ssize_t>(sizeof info)) {
      any = true;
      continue;
    }
    // An interrupted read is retried. Any other short or failed read ends the drain, including
    // EAGAIN once no record is left.
    if (n < 0 && errno == EINTR) continue;
    return any;
  }
}
