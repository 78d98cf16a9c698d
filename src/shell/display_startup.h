// Display start-up: chooses and starts the graphics device from FG_DISPLAY, computes the
// plot boxes and initialises the menu records. (The break key's handler is in place
// from the program's first step: platform/signals.h.)
#pragma once

// The text printed when no display device can be started.
extern const char* const DISPLAY_HELP_TEXT;

// True when an FG_DISPLAY value selects the RAM device ("FG_RAM" or "RAM", any case).
bool selects_ram_device(const char* value);

struct DisplayMode;
struct ChartSession;

// True when an FG_DISPLAY value selects the terminal display: "TERM" (720 x 348, the
// RAM device's cell), "TERM:WIDTHxHEIGHT" (320 x 200 to 4096 x 4096, the same cell)
// or "TERM:MODE" with a display mode's name (its size and cell), TERM in any case.
// `mode` gets the surface; `valid` is false for a "TERM:" value that names no size
// or mode.
bool selects_terminal_display(const char* value, DisplayMode& mode, bool& valid);

// What the display is for: a batch run only draws a picture and never needs a window.
enum class RunKind { interactive, batch };

// Returns only when everything is ready, the device's key source (if any) plugged into
// the program's Input; every failure ends the program. An
// interactive or scripted run with FG_DISPLAY unset, no window system and terminals
// on standard input and output gets the terminal display; a batch run asked for the
// terminal draws in memory at its size.
void display_startup(ChartSession& session, RunKind kind = RunKind::interactive);
