#include "platform/keystroke_script.h"

#include <cstring>
#include <string>

bool KeystrokeScript::open(const char* name) {
  close();
  file_ = std::fopen(name, "r");
  return file_ != nullptr;
}

void KeystrokeScript::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  line_[0] = '\0';
  position_ = 0;
}

// Reads the next line (at most SCRIPT_LINE_MAX characters); false (and closed) at the
// script's end.
bool KeystrokeScript::fetch_line() {
  position_ = 0;
  if (!std::fgets(line_, SCRIPT_LINE_MAX + 1, file_) || line_[0] == '\0') {
    close();
    return false;
  }
  // Scripts are text: a line ended by CR LF (written on DOS or Windows) ends in a
  // newline alone, as text-mode reading gives it.
  const size_t n = std::strlen(line_);
  if (n >= 2 && line_[n - 2] == '\r' && line_[n - 1] == '\n') {
    line_[n - 2] = '\n';
    line_[n - 1] = '\0';
  }
  return true;
}

Key KeystrokeScript::next(KeyRequest request) {
  if (request == KeyRequest::prompt) {
    if (!active() || !fetch_line()) return Key();
    position_ = static_cast<int>(std::strlen(line_));
    if (line_[0] == '^') return Key::escape();
    if (line_[0] == '_' || std::strcmp(line_, "\n") == 0) return Key::enter();
    return Key::line(std::string(line_, std::strcspn(line_, "\n")));
  }
  while (active()) {
    if (line_[position_] == '\0' && !fetch_line()) break;
    const char c = line_[position_++];
    if (c == '_' || c == '\n') return Key::enter();
    if (c == '^') return Key::escape();
    return Key::character(static_cast<unsigned char>(c));
  }
  return Key();
}
