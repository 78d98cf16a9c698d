// Keys from the terminal (raw, one key at a time) or from standard input's bytes, and
// the terminal's restore on every way out.
#pragma once

#include <cstddef>

// The next key: its character code (Enter 13, Escape 27, Backspace 8; a newline byte
// reads as Enter), 0 for a key without a code (arrows, function keys: the whole
// escape sequence is read as that one key), -1 at the end of input. Puts a terminal
// into raw mode on first use.
int keyboard_read_key();

// True when a byte read past the last key waits to be handed out (so waiting on
// standard input would miss it).
bool keyboard_byte_pending();

// Puts a terminal into raw mode now, as the first key would (so a device that watches
// standard input sees single keys); does nothing for other input. True when standard
// input is a terminal in raw mode.
bool keyboard_prepare();

// Puts the terminal back as it was, if it was changed: first writes the screen restore
// text (see keyboard_set_screen_restore) to standard output, then the terminal modes.
// Safe in a signal handler and safe to call repeatedly.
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

// Decodes one key from the bytes of `in` (size n): its code as keyboard_read_key
// gives it, and the number of bytes it takes in `used`; -1 when the bytes are an
// unfinished escape sequence that more bytes may complete. A lone Escape (n == 1) is
// unfinished: the caller decides by time-out whether more will come.
int keyboard_decode(const unsigned char* in, size_t n, size_t& used);
