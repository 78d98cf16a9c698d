#include "platform/errors.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/caught_errors.h"
#include "platform/held_messages.h"
#include "platform/input.h"
#include "platform/keyboard.h"

std::string error_context;

namespace {
// Deliberate process-wide state, with error_context above: a fatal error ends the
// process from whichever layer finds it, so the place it names, whether this is a
// batch run, the exit hook of tests and fuzzers and the display shut-down the
// graphics layer registers belong to the process, not to one chart.
ExitHook exit_hook = nullptr;
bool batch_run = false;
DisplayShutdown display_shutdown = nullptr;
}  // namespace

void set_display_shutdown(DisplayShutdown shutdown) {
  display_shutdown = shutdown;
}

void run_display_shutdown() {
  if (display_shutdown) display_shutdown();
}

void set_batch_run(bool on) {
  batch_run = on;
}

void set_exit_hook(ExitHook hook) {
  exit_hook = hook;
}

void exit_program(int status) {
  if (exit_hook) exit_hook(status);
  keyboard_restore();
  release_held_messages();
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  std::exit(status);  // the leak check runs as the program exits
#else
  // Every stream is written out above. What the program holds (the table, the series,
  // the picture) is handed back by the system at once; freeing it piece by piece in
  // the static destructors only costs time.
  std::_Exit(status);
#endif
}

void beep() {
  if (isatty(2)) {
    ssize_t ignored = write(2, "\a", 1);
    (void)ignored;
  }
}

void fatal_error(const std::string& message) {
  if (catching_fatal_errors()) throw_caught_error(message);
  keyboard_restore_screen();  // a display that took over the terminal gives it back first
  release_held_messages();    // warnings that led up to the error come before it
  beep();
  std::fputs("Fatal error in ZEMBRA\n\n", stdout);
  std::fputs(message.c_str(), stdout);
  std::fputc('\n', stdout);
  if (!error_context.empty()) {
    std::fputs(error_context.c_str(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  if (!batch_run) program_input().next_key();  // any key, or at once at the end of input
  exit_program(1);
}

void report_error(const std::string& message) {
  if (catching_fatal_errors()) throw_caught_error(message);
  run_display_shutdown();
  fatal_error(message);
}
