#include "platform/keystroke_script.h"

#include <cstring>

bool KeystrokeScript::open(const char* name) {
  close();
  file_ = std::fopen(name, "r");
  return file_ != nullptr;
}

void KeystrokeScript::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  line_.clear();
  position_ = 0;
  line_goes_on_ = false;
}

// Reads the next line, or its next `most` bytes when it is longer; false (and closed)
// at the script's end.
bool KeystrokeScript::fetch_line(size_t most) {
  position_ = 0;
  line_.clear();
  line_goes_on_ = false;
  int c = 0;
  while (line_.size() < most && (c = std::getc(file_)) != EOF) {
    line_.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (line_.size() == most && line_.back() != '\n') line_goes_on_ = true;
  if (line_.empty() || line_[0] == '\0') {
    close();
    return false;
  }
  // A line ends at its first zero byte, as a C string would: the rest of it, its
  // newline included, is dropped.
  const size_t zero = line_.find('\0');
  if (zero != std::string::npos) {
    line_.resize(zero);
    if (line_goes_on_) skip_rest_of_line();
  }
  // Scripts are text: a line ended by CR LF (written on DOS or Windows) ends in a
  // newline alone, as text-mode reading gives it.
  const size_t n = line_.size();
  if (n >= 2 && line_[n - 2] == '\r' && line_[n - 1] == '\n') line_.erase(n - 2, 1);
  return true;
}

// Drops what is left of a line longer than the piece of it read.
void KeystrokeScript::skip_rest_of_line() {
  for (int c; (c = std::getc(file_)) != EOF && c != '\n';) {
  }
  line_goes_on_ = false;
}

Key KeystrokeScript::next(KeyRequest request) {
  if (request == KeyRequest::prompt) {
    if (!active()) return Key();
    if (line_goes_on_) skip_rest_of_line();
    if (!fetch_line(SCRIPT_LINE_MAX + 1)) return Key();
    if (line_goes_on_) skip_rest_of_line();  // more than any prompt takes: refused whole
    position_ = line_.size();
    if (line_[0] == '^') return Key::escape();
    if (line_[0] == '_' || line_ == "\n") return Key::enter();
    return Key::line(line_.substr(0, line_.find('\n')));
  }
  while (active()) {
    if (position_ >= line_.size() && !fetch_line(SCRIPT_LINE_MAX)) break;
    const char c = line_[position_++];
    if (c == '_' || c == '\n') return Key::enter();
    if (c == '^') return Key::escape();
    return Key::character(static_cast<unsigned char>(c));
  }
  return Key();
}
