// The main menu loop of an interactive run and every command it offers.
#pragma once

#include "layout/chart.h"
#include "screen/menu_record.h"

// Reads command keys and carries them out until Q.
void main_menu_loop(Chart& chart, Screen& screen);
