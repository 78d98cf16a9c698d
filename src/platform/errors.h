// The two ways every fatal error ends the program, the warning beep and the one way
// out of the program. report_error shuts the display down first (through the hook the
// graphics layer registers); fatal_error is for when no device runs.
// Both print "Fatal error in ZEMBRA", an empty line and the message on standard
// output, wait for one key (not in a batch run) and exit with status 1; under
// catch_fatal_errors (platform/caught_errors.h) both hand the error back instead.
#pragma once

#include <string>

// Shuts the display down (run_display_shutdown), then fatal_error(message). Does not
// return.
[[noreturn]] void report_error(const std::string& message);

// Beeps, prints the message (and error_context when set), waits for one key
// (the keystroke script first) unless this is a batch run, exits 1. Does not return.
[[noreturn]] void fatal_error(const std::string& message);

// A batch run shows no screen for anyone to read, so its fatal errors end the
// program without waiting for a key (a script or make job would hang otherwise).
void set_batch_run(bool on);

// A short audible warning; the terminal bell when standard error is a terminal.
void beep();

// One more line printed after a fatal message, naming where it happened
// (e.g. "at line 12 of sales.txt"); empty for none. Process-wide on purpose: the
// fatal error it goes with ends the process.
extern std::string error_context;

// Ends the program with `status` after restoring the terminal. Every exit of the
// program goes through here (a fuzz or test build may replace what it does).
[[noreturn]] void exit_program(int status);

// Replaces what exit_program does (tests and fuzzers turn exits into exceptions);
// null restores the normal exit.
using ExitHook = void (*)(int status);
void set_exit_hook(ExitHook hook);

// Shuts the running display down; registered by the graphics layer when it installs a
// device, so that the layers below it can end a run without calling up.
using DisplayShutdown = void (*)();
void set_display_shutdown(DisplayShutdown shutdown);
// Runs the registered display shut-down, if any; safe to call repeatedly.
void run_display_shutdown();
