#include "platform/one_shot_timer.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace {

bool readable_within(const OneShotTimer& timer, int milliseconds) {
  pollfd wait{timer.fd(), POLLIN, 0};
  return poll(&wait, 1, milliseconds) == 1;
}

TEST(OneShotTimer, ReadableOnceItsTimeHasPassedAndQuietAfterStop) {
  OneShotTimer timer;
  ASSERT_TRUE(timer.ok());
  EXPECT_FALSE(readable_within(timer, 0));
  timer.start(5);
  EXPECT_TRUE(readable_within(timer, 2000));
  // A time that has passed is taken back by stop, and so is one still set.
  timer.stop();
  EXPECT_FALSE(readable_within(timer, 0));
  timer.start(20);
  timer.stop();
  EXPECT_FALSE(readable_within(timer, 60));
  // Started again, the later time replaces the earlier.
  timer.start(1000);
  timer.start(5);
  EXPECT_TRUE(readable_within(timer, 500));
}

}  // namespace
