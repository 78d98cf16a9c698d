// Test support: keys printed readably in test failures.
#pragma once

#include <ostream>

#include "platform/key.h"

// GoogleTest calls this overload to print a Key in a failed assertion's message, in place of its
// raw bytes.
inline void PrintTo(const Key& key, std::ostream* os) {
  switch (key.kind()) {
    case Key::Kind::none:
      *os << "no key";
      break;
    case Key::Kind::character:
      *os << "key " << static_cast<int>(key.code());
      // Only codes 32 to 126 also show as the character: 65 prints as key 65 'A', while 27 prints
      // as key 27 alone.
      if (key.code() >= 32 && key.code() < 127) *os << " '" << static_cast<char>(key.code()) << "'";
      break;
    case Key::Kind::without_code:
      *os << "key without code";
      break;
    case Key::Kind::line:
      *os << "line \"" << key.text() << "\"";
      break;
    case Key::Kind::end_of_input:
      *os << "end of input";
      break;
    case Key::Kind::display_closed:
      *os << "display closed";
      break;
  }
}
