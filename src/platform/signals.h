// What the program does when a signal ends or stops it: the one place that handles
// the signals. The handlers are installed first thing, before the terminal is touched,
// so whatever moment a signal comes at, the terminal is given back as it was (modes,
// normal screen, cursor shown) and the temporary file of a save in progress is removed.
// - INT (the break key), TERM, HUP and PIPE: clean up, then the signal ends the
//   program as it would have (the shell sees 128 + the signal).
// - QUIT (Ctrl-\): clean up, then exit with status 128 + SIGQUIT, without a core file.
// - TSTP (Ctrl-Z): the terminal is given back and the program stops; when it is
//   continued in the foreground, the terminal is taken over again (raw modes and the
//   display's screen) and the resume hook asks the display to show its picture anew.
// A signal that was ignored when the program started stays ignored.
// Everything a handler does is safe in a signal handler (write, unlink, tcsetattr).
// A long run that wants to stop cleanly between two steps of its own (the watch)
// takes INT, TERM and HUP as a descriptor instead, for as long as a StopSignals lives.
#pragma once

#include <signal.h>

// Installs the handlers; safe to call again.
void install_signal_handlers();

// The temporary file of the save in progress (copied; at most PATH_MAX bytes), removed
// when a signal ends the program; null when no save is in progress.
void set_signal_removal_file(const char* path);

// Run in the SIGCONT handler after the terminal is taken over again: it may only set
// flags and write to a pipe. Registered by the terminal display; null for none.
using ResumeHook = void (*)();
void set_resume_hook(ResumeHook hook);

// Holds back the signals that end or stop the program for as long as it lives (they
// act when it ends), so that a step such as creating and naming a temporary file is
// never cut in half.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t old_mask_;
};

// The stop signals (Ctrl-C's SIGINT, SIGTERM, SIGHUP) as a descriptor to poll, so that
// a long run stops between two steps of its own and never in the middle of writing a
// file. While one lives, these signals no longer end the program at once.
class StopSignals {
 public:
  // Holds the three signals back and opens a descriptor that becomes readable when one
  // arrives; ok() tells whether that worked (the signals then act as before).
  StopSignals();
  // Closes the descriptor and puts the signal mask back as it was.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool ok() const { return fd_ >= 0; }
  // The descriptor to poll for reading; -1 when not ok.
  int fd() const { return fd_; }

  // True when a stop signal has arrived (reads it; never blocks).
  bool arrived();

 private:
  int fd_ = -1;
  bool blocked_ = false;
  sigset_t old_mask_{};  // the mask in force before
};
