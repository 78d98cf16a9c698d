#include "shell/shell.h"

#include <cstdio>

int run_zembra(int argc, char** argv) {
  if (argc > 1 && (argv[1][0] == '-' || argv[1][0] == '/') &&
      (argv[1][1] == 'v' || argv[1][1] == 'V')) {
    std::fputs("\n\nZEMBRA v1.2 - charts from plain text. Free software, no warranty.\n", stdout);
    return 0;
  }
  return 0;
}
