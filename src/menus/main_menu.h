// The main menu loop of an interactive run and every command it offers.
#pragma once

#include "layout/chart.h"
#include "screen/menu_record.h"

// Reads command keys from the program's Input and carries them out until Q, or until
// the input ends (the end of keyboard input, a closed display), which ends the run the
// same way. Every menu and prompt below returns at once at the end of input.
void main_menu_loop(Chart& chart, Screen& screen);
