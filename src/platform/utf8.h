// Text as the program shows it: each valid UTF-8 sequence is one character; any
// other byte is a character of its own, shown by its 8-bit (Latin-1) glyph as text
// that is not UTF-8 always was. Widths in character cells and the length limits of
// titles and typed text count these characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One character of a text.
struct TextChar {
  uint32_t code;  // the code point, or the byte itself when `is_byte`
  bool is_byte;   // a byte that starts no valid UTF-8 sequence (or plain ASCII)
  size_t length;  // bytes it takes
};

// The character at the start of `text` (which is not empty).
TextChar next_text_char(std::string_view text);

// How many characters `text` holds.
size_t text_char_count(std::string_view text);

// The length in bytes of the first `n` characters of `text` (all of it when shorter).
size_t text_char_prefix(std::string_view text, size_t n);

// Where the last character of `text` starts (0 for an empty text).
size_t text_last_char_start(std::string_view text);

// Appends the UTF-8 bytes of code point `c` (at most U+10FFFF) to `out`.
void append_utf8(std::string& out, char32_t c);
