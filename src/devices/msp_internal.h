// Test seams of the MSP writer.
#pragma once

struct MspTestSeams {
  bool fail_write = false;   // the data write fails (as on a full disk)
  bool fail_close = false;   // closing the temporary file fails
  bool fail_rename = false;  // renaming it over the target fails
  bool generic_read = false; // read every pixel through read pixel, never fg_ram's rows
};
extern MspTestSeams msp_test_seams;
