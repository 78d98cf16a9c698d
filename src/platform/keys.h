// Key reading: the keystroke script while one is active, else the display's own
// keyboard (a source the graphics layer registers), else the terminal (raw, one key at
// a time) or standard input.
#pragma once

#include <cstdio>
#include <string>

constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_BACKSPACE = 8;

// The running display's own keyboard: brings the display up to date and returns its
// key (0 for a key without a code), -1 when it has none to give, -2 when the user
// closed the display. Registered by the graphics layer; null for none.
using DisplayKeySource = int (*)();
void set_display_key_source(DisplayKeySource source);

// Opens a keystroke script; false when it cannot be opened.
bool open_keystroke_script(const char* name);
// True while a keystroke script supplies the keys.
bool keystroke_script_active();

// Next key: from the script ("_" and newline give Enter, "^" Escape), else the
// keyboard (0 for keys without a character code). At the end of keyboard input the
// run ends as if Quit had been chosen: graphics shut down, exit status 0.
int read_key();

// The next whole script line for the line editor, however long (newline kept),
// dropping what read_key had left of the current line. False when the script is not
// active or has ended (it is then closed and inactive).
bool read_script_line(std::string& line);

// Waits for one key for a fatal message: script first, then the keyboard; returns at
// once at the end of input. Never exits.
void wait_any_key();

// Puts key reading back to its start state (no script); for tests.
void reset_keys();
