// The main menu loop of an interactive run and every command it offers.
#pragma once

// Reads command keys and carries them out until Q.
void main_menu_loop();
