// A keystroke script: a text file replayed as if typed. Each character is a key, "_"
// and the end of a line give Enter, "^" gives Escape; a prompt takes one whole line.
// Lines are read up to SCRIPT_LINE_MAX characters (a longer line goes on as the next);
// a line ended by CR LF ends as by a newline alone. The script ends (and closes) at the
// end of its file or at a line that reads as empty (a zero byte at its start).
#pragma once

#include <cstdio>

#include "platform/key.h"

// Longest keystroke script line, newline included.
constexpr int SCRIPT_LINE_MAX = 120;

class KeystrokeScript {
 public:
  KeystrokeScript() = default;
  KeystrokeScript(const KeystrokeScript&) = delete;
  KeystrokeScript& operator=(const KeystrokeScript&) = delete;
  ~KeystrokeScript() { close(); }

  // Opens the script (closing any before); false when it cannot be opened.
  bool open(const char* name);
  // True until the script has ended.
  bool active() const { return file_ != nullptr; }
  // The next key; for a prompt, the next whole line (what was left of the current line
  // is dropped) as a line key, or Enter for a line that starts with "_" or is empty,
  // Escape for one that starts with "^". Key::none() once the script has ended.
  Key next(KeyRequest request);
  void close();

 private:
  bool fetch_line();

  std::FILE* file_ = nullptr;
  char line_[SCRIPT_LINE_MAX + 2] = "";
  int position_ = 0;
};
