// Prompts: the line editor in a box over the chart, the message box and the bad value
// message.
#pragma once

#include <limits.h>

#include <string>

#include "devices/canvas.h"

// Shows `prompt` and lets the user edit `text` (at most max_length characters, never
// more than 68), reading keys from the program's Input as answers to a prompt (a
// keystroke script's line is a whole answer). 1 when accepted (text replaced), 0 when
// cancelled (text unchanged), also at the end of input (program_input().ended()).
// A script line longer than the limit is refused, never cut: a message on standard
// error and in the message box, and the prompt counts as cancelled (0).
int line_editor(Canvas& canvas, const char* prompt, std::string& text, int max_length);

// Longest file name the file name prompts take: the system's path limit.
constexpr int FILE_NAME_MAX = PATH_MAX - 1;

// The line editor for a file name of up to FILE_NAME_MAX characters: a name longer
// than the box scrolls, its end shown. Script lines as for line_editor.
int file_name_editor(Canvas& canvas, const char* prompt, std::string& text);

// Beeps, shows the message (cut to 77 characters) in a box, waits for a key (or the
// end of input); 0.
int message_box(Canvas& canvas, const std::string& message);

// message_box(canvas, "Bad value, press any key to continue"); 0.
int bad_value_message(Canvas& canvas);
