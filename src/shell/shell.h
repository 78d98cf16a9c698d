// The program shell: command line, run modes and the start-up order.
#pragma once

// Runs the whole program for a command line; returns the exit status (most paths exit
// through exit_program instead).
int run_zembra(int argc, char** argv);
