/*
 * Writes a batch run's picture, first presenting the device's drawing. Only a PNG gets the chart's
 * describing text.
 */
#include "shell/batch_picture.h"

#include <cerrno>

#include "devices/graphics.h"
#include "devices/picture_file.h"
#include "devices/png.h"
#include "draw/picture_source.h"
#include "shell/text_output.h"

int write_batch_picture(const Chart& chart, Screen& screen, const char* file_name) {
  if (screen.canvas.device()) screen.canvas.device()->present();
  // A PNG picture says in words what it shows.
  PictureText text;
  if (picture_format(file_name) == PictureFormat::png) text = picture_text(chart);
  const PictureSource source = chart_picture_source(chart, screen);
  if (write_picture(file_name, &text, &source)) return 0;
  // EIO covers a failure that left errno at 0, so it is never reported as success.
  return errno != 0 ? errno : EIO;
}
