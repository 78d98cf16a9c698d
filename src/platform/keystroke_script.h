// A keystroke script: a text file replayed as if typed. Each character is a key, "_"
// and the end of a line give Enter, "^" gives Escape; a prompt takes one whole line,
// however long (a prompt refuses a line longer than it takes; it must never see a piece
// of one). A line ended by CR LF ends as by a newline alone. The script ends (and
// closes) at the end of its file or at a line that reads as empty (a zero byte at its
// start); a line ends at its first zero byte.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/key.h"

// Most bytes of a script line kept at once. A longer line comes as keys piece by piece,
// each piece as read; a prompt gets its first SCRIPT_LINE_MAX + 1 bytes, more than any
// prompt takes (16384 bytes are at least 4096 characters), and the rest is dropped.
constexpr size_t SCRIPT_LINE_MAX = 16384;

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
  bool fetch_line(size_t most);
  void skip_rest_of_line();

  std::FILE* file_ = nullptr;
  std::string line_;  // the current line (or piece of a long one), its newline kept
  size_t position_ = 0;
  bool line_goes_on_ = false;  // the current piece is not the end of its line
};
