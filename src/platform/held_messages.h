// Messages for standard error (the reader's warnings) that a display covering the
// terminal would hide: while such a display runs they are kept, and printed once it
// has given the terminal back. Used by the reader (print), the terminal display (hold,
// release) and the ways out of the program (release).
#pragma once

#include <string>

// Prints `text` on standard error now, or keeps it while messages are held.
void print_message(const std::string& text);

// From now on messages are kept (a display has taken over the terminal's screen).
void hold_messages();

// Prints the kept messages on standard error, in order, and prints the next ones at
// once again. Safe to call when nothing is held.
void release_held_messages();
