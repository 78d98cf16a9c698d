// The MSP (version 1, monochrome) image writer: saves the whole display box.
#pragma once

// Writes the current device's picture to `file_name` through write_file_safely. 1 on
// success; 0 on failure, with errno saying why (any earlier file is left intact).
int write_msp_image(const char* file_name);
