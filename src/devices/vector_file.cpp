/*
 * Writes the current picture as SVG or PDF. record_picture points fg_graphics at a recorder for
 * one call of the source's draw, then takes its recording and fills in the titles.
 * write_vector_picture turns that recording into bytes and hands them to write_file_safely, which
 * writes the file, and reports any failure through errno.
 */
#include "devices/vector_file.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "devices/pdf_writer.h"
#include "devices/picture_file.h"
#include "devices/svg_writer.h"
#include "platform/safe_file.h"

namespace {

// Keeps `recorder` listening while it lives, even if drawing throws.
class Listening {
 public:
  explicit Listening(vector_picture::Recorder& r) { fg_graphics.recorder = &r; }
  ~Listening() { fg_graphics.recorder = nullptr; }
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;
};

}  // namespace

bool record_picture(const PictureSource* source, vector_picture::Recording& recording) {
  if (!fg_graphics.device || !source || !source->draw) return false;
  vector_picture::Recorder recorder;
  {
    // The scope closes before the recording is moved out, so the recorder has stopped listening by
    // the time it is emptied.
    Listening listening(recorder);
    source->draw();
  }
  recording = std::move(recorder.recording());
  if (source->titles) {
    std::string title, subtitle;
    source->titles(title, subtitle);
    recording.title = vector_picture::shown_text(title);
    recording.subtitle = vector_picture::shown_text(subtitle);
  }
  return true;
}

int write_vector_picture(const char* file_name, VectorFormat format, const PictureSource* source) {
  if (!file_name || !*file_name) {
    errno = EINVAL;
    return 0;
  }
  vector_picture::Recording recording;
  if (!record_picture(source, recording)) {
    errno = EINVAL;
    return 0;
  }
  std::string bytes;
  if (format == VectorFormat::svg) {
    bytes = svg_document(recording);
  } else if (!pdf_document(recording, bytes)) {
    errno = ELIBACC;
    return 0;
  }
  const int error = write_file_safely(file_name, [&](std::FILE* file) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  });
  // write_file_safely's result is used as the errno value, 0 meaning success, so errno is set on
  // both paths.
  errno = error;
  return error == 0 ? 1 : 0;
}
