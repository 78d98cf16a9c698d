/*
 * Chooses a picture format from a file name's ending and sends the write to the PNG, vector or MSP
 * writer. The tests run in a fixed order: SVG or PDF first, then the refused endings, then ".MSP"
 * anywhere, then ".png".
 */
#include "devices/picture_file.h"

#include <strings.h>

#include <cstring>
#include <initializer_list>

#include "devices/msp.h"
#include "devices/png.h"
#include "devices/vector_file.h"

namespace {

// Compares without regard to case; the caller passes the length so strlen runs once per name.
bool ends_with(const char* name, size_t length, const char* ending) {
  const size_t n = std::strlen(ending);
  return length >= n && strcasecmp(name + length - n, ending) == 0;
}

}  // namespace

PictureFormat picture_format(const char* file_name) {
  const size_t n = std::strlen(file_name);
  if (ends_with(file_name, n, ".svg")) return PictureFormat::svg;
  if (ends_with(file_name, n, ".pdf")) return PictureFormat::pdf;
  for (const char* ending :
       {".jpg", ".jpeg", ".gif", ".bmp", ".tif", ".tiff", ".webp", ".eps", ".ps"}) {
    if (ends_with(file_name, n, ending)) return PictureFormat::refused;
  }
  // Checked before ".png", so "chart.msp.png" is MSP, while "chart.msp.svg" was already SVG.
  for (const char* p = file_name; *p; ++p)
    if (strncasecmp(p, ".MSP", 4) == 0) return PictureFormat::msp;
  if (ends_with(file_name, n, ".png")) return PictureFormat::png;
  return PictureFormat::none;
}

int write_picture(const char* file_name, const PictureText* text, const PictureSource* source) {
  switch (picture_format(file_name)) {
    case PictureFormat::png:
      return write_png_image(file_name, text);
    case PictureFormat::svg:
      return write_vector_picture(file_name, VectorFormat::svg, source);
    case PictureFormat::pdf:
      return write_vector_picture(file_name, VectorFormat::pdf, source);
    // Both refused and none land here and are written as MSP.
    default:
      return write_msp_image(file_name);
  }
}
