// One key press, or what stands in for one when no key comes: every key source hands
// these out and every reader of keys takes them. A key with a character has its
// code 1 to 255 (a terminal's Ctrl-M is Enter, Ctrl-H Backspace, as they always were);
// arrows and function keys have none; a keystroke script gives a prompt a whole line.
#pragma once

#include <string>
#include <utility>

class Key {
 public:
  enum class Kind {
    none,            // no key: a source had none to give (never reaches a menu)
    character,       // a key with a character code, Enter, Escape and Backspace among them
    without_code,    // a key without a character (arrows, function keys, Delete)
    line,            // a whole line of text typed for a prompt (from a keystroke script)
    end_of_input,    // no key will ever come again: the run ends as if Q had been pressed
    display_closed,  // the user closed the display: the run ends the same way
  };

  static constexpr unsigned char kEnterCode = 13;
  static constexpr unsigned char kEscapeCode = 27;
  static constexpr unsigned char kBackspaceCode = 8;

  Key() = default;
  static Key character(unsigned char code) {
    return code == 0 ? Key(Kind::without_code) : Key(Kind::character, code);
  }
  static Key enter() { return character(kEnterCode); }
  static Key escape() { return character(kEscapeCode); }
  static Key backspace() { return character(kBackspaceCode); }
  static Key without_code() { return Key(Kind::without_code); }
  static Key line(std::string text) {
    Key k(Kind::line);
    k.text_ = std::move(text);
    return k;
  }
  static Key end_of_input() { return Key(Kind::end_of_input); }
  static Key display_closed() { return Key(Kind::display_closed); }

  Kind kind() const { return kind_; }
  // The character code of a character key; 0 for every other kind.
  unsigned char code() const { return kind_ == Kind::character ? code_ : 0; }
  // The text of a line key; empty for every other kind.
  const std::string& text() const { return text_; }

  bool is_none() const { return kind_ == Kind::none; }
  // True for the key with this character (and only a character key).
  bool is(char c) const {
    return kind_ == Kind::character && code_ == static_cast<unsigned char>(c);
  }
  bool is_enter() const { return is(static_cast<char>(kEnterCode)); }
  bool is_escape() const { return is(static_cast<char>(kEscapeCode)); }
  bool is_backspace() const { return is(static_cast<char>(kBackspaceCode)); }
  // True when no more keys will come: the end of input or a closed display.
  bool ends_input() const { return kind_ == Kind::end_of_input || kind_ == Kind::display_closed; }

  bool operator==(const Key&) const = default;

 private:
  explicit Key(Kind kind, unsigned char code = 0) : kind_(kind), code_(code) {}

  Kind kind_ = Kind::none;
  unsigned char code_ = 0;
  std::string text_;
};

// What a reader asks for: one key, or the answer to a prompt (a keystroke script then
// gives one whole line: a line key, Enter for "_" or an empty line, Escape for "^").
enum class KeyRequest { key, prompt };
