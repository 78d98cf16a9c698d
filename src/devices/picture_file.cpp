#include "devices/picture_file.h"

#include <strings.h>

#include <cstring>

#include "devices/msp.h"
#include "devices/png.h"

PictureFormat picture_format(const char* file_name) {
  for (const char* p = file_name; *p; ++p)
    if (strncasecmp(p, ".MSP", 4) == 0) return PictureFormat::msp;
  const size_t n = std::strlen(file_name);
  if (n >= 4 && strcasecmp(file_name + n - 4, ".png") == 0) return PictureFormat::png;
  return PictureFormat::none;
}

int write_picture(const char* file_name) {
  return picture_format(file_name) == PictureFormat::png ? write_png_image(file_name)
                                                          : write_msp_image(file_name);
}
