// The program shell: command line, run modes and the start-up order.
#pragma once

// Runs the whole program for a command line; ends through exit_program.
[[noreturn]] void run_zembra(int argc, char** argv);
