// The main menu loop of an interactive run and every command it offers.
#pragma once

#include <functional>

#include "layout/chart.h"
#include "screen/menu_record.h"

// Called with a descriptor the program's Input watches (Input::watch) that became
// readable while the main loop waited for a command.
using ReadableHandler = std::function<void(int descriptor)>;

// Reads command keys from the program's Input and carries them out until Q, or until
// the input ends (the end of keyboard input, a closed display), which ends the run the
// same way. Every menu and prompt below returns at once at the end of input. Watched
// descriptors are waited on only here, between two commands, and handed to
// `on_readable`: menus and prompts read keys alone, so one that is open stays open.
void main_menu_loop(Chart& chart, Screen& screen, const ReadableHandler& on_readable = {});
