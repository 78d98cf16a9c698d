// Keys from the terminal (raw, one key at a time) or from standard input's bytes.
#pragma once

// The next key: its character code (Enter 13, Escape 27, Backspace 8; a newline byte
// reads as Enter), 0 for a key without a code (arrows, function keys), -1 at the end
// of input. Puts a terminal into raw mode on first use.
int keyboard_read_key();

// Puts a terminal into raw mode now, as the first key would (so a device that watches
// standard input sees single keys); does nothing for other input.
void keyboard_prepare();

// Puts the terminal back as it was, if it was changed. Safe in a signal handler and
// safe to call repeatedly.
void keyboard_restore();
