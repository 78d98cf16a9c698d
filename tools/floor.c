/* The floor of the peer comparison: the least any chart program must do with a chart
   file. Reads the whole file, converts every number in it with strtod and writes a
   file the size of a 720 x 348 one-bit MSP picture.
   Usage: floor chart.txt out.msp */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  static char buf[1 << 16], picture[32 + 90 * 348];
  if (argc != 3) return 2;
  FILE* in = fopen(argv[1], "r");
  if (!in) return 1;
  double sum = 0;
  while (fgets(buf, sizeof buf, in)) {
    for (char* p = buf; *p;) {
      char* end;
      double v = strtod(p, &end);
      if (end == p) { ++p; continue; }
      sum += v;
      p = end;
    }
  }
  fclose(in);
  memcpy(picture, &sum, sizeof sum);
  FILE* out = fopen(argv[2], "wb");
  if (!out || fwrite(picture, 1, sizeof picture, out) != sizeof picture) return 1;
  return fclose(out) != 0;
}
