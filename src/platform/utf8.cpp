/*
 * Decodes UTF-8 one character at a time and encodes code points back. Any byte that starts no
 * well-formed sequence counts as a one-byte character. next_text_char is the single decoder. The
 * count, prefix and last-start walks call it on successive suffixes, so each step advances at
 * least one byte and all of them agree on where characters begin.
 */
#include "platform/utf8.h"

namespace {

bool continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

TextChar next_text_char(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  const unsigned char c = s[0];
  const TextChar byte{c, true, 1};
  if (c < 0x80) return byte;
  // The second byte's range rules out overlong forms, surrogates and code points
  // beyond U+10FFFF.
  size_t length;
  uint32_t code;
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0 and 0xC1 fall through to the lone-byte case, since they could only start overlong
  // two-byte forms.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    code = c & 0x0F;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    code = c & 0x07;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return byte;
  }
  // For example, E0 9F 80 fails here because 0x9F is below 0xA0 (it would be an overlong form), so
  // E0 alone is returned.
  if (n < length || s[1] < low || s[1] > high) return byte;
  for (size_t i = 1; i < length; ++i) {
    if (!continuation(s[i])) return byte;
    // For example, E2 82 AC: the code starts at 0x02, becomes 0x82, then 0x20AC.
    code = code << 6 | (s[i] & 0x3F);
  }
  return {code, false, length};
}

size_t text_char_count(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    // ASCII bytes skip the decoder call; it would also give length 1 for them.
    i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : next_text_char(text.substr(i)).length;
  }
  return count;
}

size_t text_char_prefix(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t count = 0; count < n && i < text.size(); ++count) {
    i += next_text_char(text.substr(i)).length;
  }
  return i;
}

size_t text_last_char_start(std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    start = i;
    i += next_text_char(text.substr(i)).length;
  }
  return start;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
