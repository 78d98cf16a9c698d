// Display start-up: chooses and starts the graphics device from FG_DISPLAY, installs
// the break handler, computes the plot boxes and initialises the menu records.
#pragma once

// The text printed when no display device can be started.
extern const char* const DISPLAY_HELP_TEXT;

// True when an FG_DISPLAY value selects the RAM device ("FG_RAM" or "RAM", any case).
bool selects_ram_device(const char* value);

// What the display is for: a batch run only draws a picture and never needs a window.
enum class RunKind { interactive, batch };

// Returns only when everything is ready; every failure ends the program.
void display_startup(RunKind kind = RunKind::interactive);
