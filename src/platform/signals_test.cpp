#include "platform/signals.h"

#include <gtest/gtest.h>
#include <poll.h>

// While a StopSignals lives, each stop signal is a readable descriptor instead of the
// end of the program; afterwards the mask is as it was.
TEST(StopSignals, StopSignalsArriveThroughTheDescriptor) {
  sigset_t before;
  sigprocmask(SIG_SETMASK, nullptr, &before);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    StopSignals stop;
    ASSERT_TRUE(stop.ok());
    EXPECT_FALSE(stop.arrived());
    raise(number);
    raise(number);  // two of them are one stop
    pollfd wait{stop.fd(), POLLIN, 0};
    EXPECT_EQ(poll(&wait, 1, 1000), 1) << number;
    EXPECT_TRUE(stop.arrived()) << number;
    EXPECT_FALSE(stop.arrived()) << number;
  }
  sigset_t after;
  sigprocmask(SIG_SETMASK, nullptr, &after);
  for (int number : {SIGINT, SIGTERM, SIGHUP})
    EXPECT_EQ(sigismember(&after, number), sigismember(&before, number)) << number;
}
