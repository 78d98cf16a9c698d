#include <gtest/gtest.h>

#include "cli_support.h"

TEST(CommandLine, VersionBannerExitsZeroWithoutReading) {
  for (const char* flag : {"-v", "/V", "-V"}) {
    RunResult r = run_zembra({flag, "no-such-file.txt"});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.output.rfind("\n\nZEMBRA v1.2", 0), 0u) << r.output;
  }
}
