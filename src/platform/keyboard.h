// The terminal (raw, one key at a time) or standard input's bytes as a keyboard, and
// the terminal's restore on every way out. The Keyboard is the one reader of standard
// input's bytes; the program's Input owns it (platform/input.h).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/key.h"

class Keyboard {
 public:
  // Standard input, where the keys come from.
  static constexpr int kDescriptor = 0;

  // Waits as long as it takes for the next key: a character key (a newline byte reads
  // as Enter, a terminal's DEL as Backspace), Key::without_code() for an arrow or
  // function key (the whole escape sequence is read as that one key), or
  // Key::end_of_input() at the end of input or on a read error. Puts a terminal into
  // raw mode on first use.
  Key read_key();

  // True when a byte read past the last key waits to be handed out (so waiting on
  // standard input would miss it).
  bool byte_pending() const { return pushed_back_ >= 0; }

  // Puts a terminal into raw mode now, as the first key would (so that a display that
  // waits on standard input sees single keys); does nothing for other input. True
  // when standard input is a terminal in raw mode.
  bool prepare();

  // True when standard input is a terminal.
  static bool is_terminal();

  // True when standard input may be read without stopping the program: anything but
  // a terminal that belongs to another job (which is then put into raw mode).
  bool readable_by_this_job();

  // The bytes that arrive within `milliseconds`, read until `complete(bytes)` says
  // they are all there (a terminal's answers to queries sent at start-up). None of
  // them is ever a key: once complete, what follows until a short pause is read and
  // dropped, and what is left unread is flushed; at most 16 KB are kept.
  std::string read_replies(int milliseconds,
                           const std::function<bool(const std::string&)>& complete);

 private:
  void enter_raw_mode();
  int next_byte(int milliseconds);
  void skip_rest_of_report(unsigned char introducer, int next);

  bool tried_raw_mode_ = false;
  // A byte read past the end of a key (a broken sequence), handed out next.
  int pushed_back_ = -1;
};

// Puts the terminal back as it was, if it was changed: first writes the screen restore
// text (see keyboard_set_screen_restore) to standard output, then the terminal modes.
// Safe in a signal handler and safe to call repeatedly. (The terminal's modes belong
// to the process, so they are kept outside any one object for the signal handler.)
void keyboard_restore();

// Text written to standard output by the next keyboard_restore (at most 127 bytes;
// null or empty for none), so that a display that changed the screen (alternate
// screen, hidden cursor) is put back on every way out, before anything is printed.
void keyboard_set_screen_restore(const char* text);

// Writes the screen restore text now, if one is set, and forgets it (and the resume
// text).
void keyboard_restore_screen();

// Text written to standard output when the program comes back from a stop (at most
// 127 bytes; null or empty for none): what takes the screen over again.
void keyboard_set_screen_resume(const char* text);

// For a stop (Ctrl-Z): gives the terminal back as keyboard_restore does, remembering
// what was changed. Safe in a signal handler.
void keyboard_suspend();

// After a stop: takes the terminal over again as it was before keyboard_suspend (raw
// modes, then the resume text). False when nothing was suspended, or when the program
// was continued in the background (the terminal is then left alone for now). Safe in
// a signal handler.
bool keyboard_resume();

// Decodes one key from the bytes of `in` (size n): the key as Keyboard::read_key
// gives it, and the number of bytes it takes in `used`; Key::none() when the bytes are
// an unfinished escape sequence that more bytes may complete. A lone Escape (n == 1)
// is unfinished: the caller decides by time-out whether more will come.
Key keyboard_decode(const unsigned char* in, size_t n, size_t& used);
