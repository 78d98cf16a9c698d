#include "platform/one_shot_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

OneShotTimer::OneShotTimer() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

OneShotTimer::~OneShotTimer() {
  if (fd_ >= 0) close(fd_);
}

void OneShotTimer::start(int milliseconds) {
  if (fd_ < 0) return;
  if (milliseconds < 1) milliseconds = 1;
  itimerspec when{};
  when.it_value.tv_sec = milliseconds / 1000;
  when.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  timerfd_settime(fd_, 0, &when, nullptr);
}

void OneShotTimer::stop() {
  if (fd_ < 0) return;
  const itimerspec never{};
  timerfd_settime(fd_, 0, &never, nullptr);
  // A time that passed already left a count to read; reading it (never blocking)
  // makes the descriptor quiet.
  uint64_t expirations = 0;
  [[maybe_unused]] const ssize_t n = read(fd_, &expirations, sizeof expirations);
}
