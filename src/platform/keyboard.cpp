#include "platform/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// How long an Escape waits for the rest of a sequence before it counts as the Escape
// key, and how long a begun sequence waits for its next byte.
constexpr int kLoneEscapeMilliseconds = 30;
constexpr int kSequenceMilliseconds = 150;
// The pause that ends the replies once they are complete, and the most kept of them.
constexpr int kQuietMilliseconds = 30;
constexpr size_t kRepliesMax = 16384;
// Longest sequence kept; a longer one (a stray terminal report) is read as one key.
constexpr size_t kSequenceMax = 512;

// The terminal's modes from before raw mode, for keyboard_restore (which signal
// handlers call, so they cannot live in an object).
// Read and changed by the signal handlers too (platform/signals.h).
volatile sig_atomic_t raw_mode = 0;
termios saved_mode;

char screen_restore[128];
volatile sig_atomic_t screen_restore_length = 0;
// What takes the screen over again after a stop, and what a stop gave back.
char screen_resume[128];
volatile sig_atomic_t screen_resume_length = 0;
volatile sig_atomic_t suspended = 0, suspended_raw = 0, suspended_screen = 0;

termios raw_from(const termios& mode) {
  termios raw = mode;
  // Single keys without echo; Ctrl-C, Ctrl-\\ and Ctrl-Z still raise their signals.
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_iflag &= ~(ICRNL | INLCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Writes all of `text` to standard output; safe in a signal handler.
void write_out(const char* text, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = write(1, text + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
    } else if (!(w < 0 && errno == EINTR)) {
      break;
    }
  }
}

long long now_milliseconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// True when a byte can be read within `milliseconds` (a signal does not cut the wait).
bool byte_waiting(int milliseconds) {
  const long long end = now_milliseconds() + milliseconds;
  for (;;) {
    pollfd p{Keyboard::kDescriptor, POLLIN, 0};
    const long long left = end - now_milliseconds();
    const int r = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

bool is_string_introducer(unsigned char c) {
  // DCS, SOS, OSC, PM and APC: terminal reports that end with ST or BEL.
  return c == 'P' || c == 'X' || c == ']' || c == '^' || c == '_';
}

}  // namespace

void Keyboard::enter_raw_mode() {
  if (tried_raw_mode_) return;
  tried_raw_mode_ = true;
  if (raw_mode || !isatty(kDescriptor) || tcgetattr(kDescriptor, &saved_mode) != 0) return;
  const termios raw = raw_from(saved_mode);
  // Marked first: a signal that comes during the change restores the saved modes.
  raw_mode = 1;
  if (tcsetattr(kDescriptor, TCSANOW, &raw) != 0) raw_mode = 0;
}

// Reads and drops the rest of a report longer than the sequence buffer, `next` being
// its latest byte, so that no byte of it is taken for a key: a string report (DCS,
// OSC, APC ...) ends at BEL or ESC \\, a control sequence at its final byte; a pause
// in the bytes ends it too.
void Keyboard::skip_rest_of_report(unsigned char introducer, int next) {
  const bool string = is_string_introducer(introducer);
  for (int c = next; c >= 0; c = next_byte(kSequenceMilliseconds)) {
    if (string && c == 7) return;
    if (string && c == 27) {
      const int after = next_byte(kSequenceMilliseconds);
      if (after >= 0 && after != '\\') pushed_back_ = after;
      return;
    }
    if (!string && c >= 0x40 && c <= 0x7E) return;
  }
}

// The next byte: -1 at the end of input, -2 when none came within `milliseconds`
// (-1 waits as long as it takes).
int Keyboard::next_byte(int milliseconds) {
  if (pushed_back_ >= 0) {
    const int c = pushed_back_;
    pushed_back_ = -1;
    return c;
  }
  if (milliseconds >= 0 && !byte_waiting(milliseconds)) return -2;
  unsigned char c;
  for (;;) {
    ssize_t n = read(kDescriptor, &c, 1);
    if (n == 1) return c;
    if (n == 0) return -1;
    if (errno != EINTR) return -1;
  }
}

Key keyboard_decode(const unsigned char* in, size_t n, size_t& used) {
  used = 0;
  if (n == 0) return Key();
  if (in[0] != Key::kEscapeCode) {
    used = 1;
    return Key::character(in[0]);
  }
  if (n == 1) return Key();
  const unsigned char b = in[1];
  if (b == '[') {
    for (size_t i = 2; i < n; ++i) {
      const unsigned char c = in[i];
      if (c >= 0x20 && c <= 0x3F) continue;       // parameters and intermediates
      used = c >= 0x40 && c <= 0x7E ? i + 1 : i;  // a final byte ends it; others break it
      return Key::without_code();
    }
    return Key();
  }
  if (b == 'O') {
    if (n < 3) return Key();
    used = 3;
    return Key::without_code();
  }
  if (is_string_introducer(b)) {
    for (size_t i = 2; i < n; ++i) {
      if (in[i] == 7) {
        used = i + 1;
        return Key::without_code();
      }
      if (in[i] == Key::kEscapeCode) {
        if (i + 1 >= n) return Key();
        used = in[i + 1] == '\\' ? i + 2 : i;
        return Key::without_code();
      }
    }
    return Key();
  }
  if (b == Key::kEscapeCode) {  // Escape pressed twice: the first is a key of its own
    used = 1;
    return Key::escape();
  }
  used = 2;  // Alt with a key: no key of this program
  return Key::without_code();
}

Key Keyboard::read_key() {
  enter_raw_mode();
  const int c = next_byte(-1);
  if (c < 0) return Key::end_of_input();
  if (c == '\n') return Key::enter();
  if (!raw_mode) return Key::character(static_cast<unsigned char>(c));
  if (c == 127) return Key::backspace();  // the terminal's Backspace key
  if (c != Key::kEscapeCode) return Key::character(static_cast<unsigned char>(c));
  unsigned char sequence[kSequenceMax];
  size_t n = 0;
  sequence[n++] = Key::kEscapeCode;
  for (;;) {
    size_t used = 0;
    const Key key = keyboard_decode(sequence, n, used);
    if (!key.is_none()) {
      if (used < n) pushed_back_ = sequence[used];  // at most the one byte just read
      return key;
    }
    const int next = next_byte(n == 1 ? kLoneEscapeMilliseconds : kSequenceMilliseconds);
    if (next < 0) return n == 1 ? Key::escape() : Key::without_code();
    if (n == kSequenceMax) {
      skip_rest_of_report(sequence[1], next);  // a long report: one key, all of it
      return Key::without_code();
    }
    sequence[n++] = static_cast<unsigned char>(next);
  }
}

bool Keyboard::prepare() {
  enter_raw_mode();
  return raw_mode;
}

bool Keyboard::is_terminal() {
  return isatty(kDescriptor) == 1;
}

bool Keyboard::readable_by_this_job() {
  if (is_terminal()) {
    if (tcgetpgrp(kDescriptor) != getpgrp()) return false;
    prepare();
  }
  return true;
}

std::string Keyboard::read_replies(int milliseconds,
                                   const std::function<bool(const std::string&)>& complete) {
  std::string replies;
  const long long end = now_milliseconds() + milliseconds;
  bool done = false;
  for (;;) {
    const long long left = end - now_milliseconds();
    if (left <= 0) break;
    pollfd p{kDescriptor, POLLIN, 0};
    // Once complete, only a pause is waited for.
    const int r =
        poll(&p, 1, static_cast<int>(done ? std::min<long long>(kQuietMilliseconds, left) : left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buffer[4096];
    const ssize_t n = read(kDescriptor, buffer, sizeof buffer);
    if (n <= 0) break;
    // Real replies are short: bytes beyond the first few thousand are dropped unread.
    if (done || replies.size() >= kRepliesMax) continue;
    replies.append(buffer, static_cast<size_t>(n));
    done = complete(replies);
  }
  // Whatever came meanwhile is replies, never keys: what is left unread goes too.
  if (is_terminal()) tcflush(kDescriptor, TCIFLUSH);
  return replies;
}

void keyboard_set_screen_restore(const char* text) {
  screen_restore_length = 0;
  if (!text) return;
  const size_t n = std::min(std::strlen(text), sizeof screen_restore);
  std::memcpy(screen_restore, text, n);
  screen_restore_length = static_cast<sig_atomic_t>(n);
}

void keyboard_restore_screen() {
  const size_t n = static_cast<size_t>(screen_restore_length);
  screen_restore_length = 0;
  screen_resume_length = 0;
  write_out(screen_restore, n);
}

void keyboard_restore() {
  keyboard_restore_screen();
  suspended = 0;
  if (raw_mode) {
    tcsetattr(Keyboard::kDescriptor, TCSANOW, &saved_mode);
    raw_mode = 0;
  }
}

void keyboard_set_screen_resume(const char* text) {
  screen_resume_length = 0;
  if (!text) return;
  const size_t n = std::min(std::strlen(text), sizeof screen_resume);
  std::memcpy(screen_resume, text, n);
  screen_resume_length = static_cast<sig_atomic_t>(n);
}

void keyboard_suspend() {
  if (suspended) return;
  suspended_screen = screen_restore_length > 0;
  write_out(screen_restore, static_cast<size_t>(screen_restore_length));
  suspended_raw = raw_mode;
  if (raw_mode) {
    tcsetattr(Keyboard::kDescriptor, TCSANOW, &saved_mode);
    raw_mode = 0;
  }
  suspended = 1;
}

bool keyboard_resume() {
  if (!suspended) return false;
  // Continued in the background: the terminal belongs to another job for now; the
  // next continue in the foreground takes it over.
  const int terminal = isatty(Keyboard::kDescriptor) ? Keyboard::kDescriptor : 1;
  if (isatty(terminal) && tcgetpgrp(terminal) != getpgrp()) return false;
  suspended = 0;
  if (suspended_raw && tcgetattr(Keyboard::kDescriptor, &saved_mode) == 0) {
    const termios raw = raw_from(saved_mode);  // whatever the shell left, made raw again
    raw_mode = 1;
    if (tcsetattr(Keyboard::kDescriptor, TCSANOW, &raw) != 0) raw_mode = 0;
  }
  if (suspended_screen) write_out(screen_resume, static_cast<size_t>(screen_resume_length));
  return true;
}
