// Prompts: the line editor in a box over the chart, the message box and the bad value
// message.
#pragma once

#include <string>

// Shows `prompt` and lets the user edit `text` (at most max_length characters, never
// more than 68), reading keys from the program's Input as answers to a prompt (a
// keystroke script's line is a whole answer). 1 when accepted (text replaced), 0 when
// cancelled (text unchanged), also at the end of input (program_input().ended()).
int line_editor(const char* prompt, std::string& text, int max_length);

// Beeps, shows the message (cut to 77 characters) in a box, waits for a key (or the
// end of input); 0.
int message_box(const std::string& message);

// message_box("Bad value, press any key to continue"); 0.
int bad_value_message();
