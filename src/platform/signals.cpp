#include "platform/signals.h"

#include <limits.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/keyboard.h"

namespace {

// Deliberate process-wide state: a signal handler can reach nothing else.
char removal_file[PATH_MAX];
volatile sig_atomic_t removal_armed = 0;
volatile ResumeHook resume_hook = nullptr;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT};
// Those of them that ask a long run to stop (StopSignals).
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void unblock(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void on_ending_signal(int signal_number) {
  if (removal_armed) unlink(removal_file);
  keyboard_restore();
  // A core file helps nobody here: Ctrl-\ ends the run as any other signal does.
  if (signal_number == SIGQUIT) _exit(128 + SIGQUIT);
  // The signal itself ends the program, so whoever started it sees why it ended.
  signal(signal_number, SIG_DFL);
  unblock(signal_number);
  raise(signal_number);
  _exit(128 + signal_number);
}

void on_continue(int);

void on_stop(int) {
  const int saved_errno = errno;
  keyboard_suspend();
  signal(SIGTSTP, SIG_DFL);
  unblock(SIGTSTP);
  raise(SIGTSTP);  // stops here; SIGCONT's handler has run when this returns
  // An orphaned job is not stopped (the system drops the stop): carry on at once.
  on_continue(SIGCONT);
  struct sigaction action = {};
  action.sa_handler = on_stop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  if (keyboard_resume()) {
    const ResumeHook hook = resume_hook;
    if (hook) hook();
  }
  errno = saved_errno;
}

// Installs `handler` for `signal_number` unless the signal was ignored at start.
void catch_signal(int signal_number, void (*handler)(int), int flags) {
  struct sigaction old = {};
  if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  // One ending signal at a time: a second one waits while the first cleans up.
  for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_signal_handlers() {
  for (int s : kEndingSignals) catch_signal(s, on_ending_signal, 0);
  catch_signal(SIGTSTP, on_stop, SA_RESTART);
  catch_signal(SIGCONT, on_continue, SA_RESTART);
}

void set_signal_removal_file(const char* path) {
  removal_armed = 0;
  if (!path) return;
  const size_t n = std::strlen(path);
  if (n >= sizeof removal_file) return;
  std::memcpy(removal_file, path, n + 1);
  removal_armed = 1;
}

void set_resume_hook(ResumeHook hook) {
  resume_hook = hook;
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEndingSignals) sigaddset(&set, s);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, &old_mask_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

StopSignals::StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kStopSignals) sigaddset(&set, s);
  if (sigprocmask(SIG_BLOCK, &set, &old_mask_) != 0) return;
  blocked_ = true;
  fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    const int reason = errno;
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    blocked_ = false;
    errno = reason;
  }
}

StopSignals::~StopSignals() {
  if (fd_ >= 0) close(fd_);
  if (blocked_) sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

bool StopSignals::arrived() {
  if (fd_ < 0) return false;
  signalfd_siginfo info;
  bool any = false;
  for (;;) {
    const ssize_t n = read(fd_, &info, sizeof info);
    if (n == static_cast<ssize_t>(sizeof info)) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return any;
  }
}
