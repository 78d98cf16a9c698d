#include "platform/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool raw_mode = false;
termios saved_mode;

void enter_raw_mode() {
  static bool tried = false;
  if (tried) return;
  tried = true;
  if (!isatty(0) || tcgetattr(0, &saved_mode) != 0) return;
  termios raw = saved_mode;
  // Single keys without echo; Ctrl-C still raises the break signal.
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_iflag &= ~(ICRNL | INLCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSANOW, &raw) == 0) raw_mode = true;
}

int read_byte() {
  unsigned char c;
  for (;;) {
    ssize_t n = read(0, &c, 1);
    if (n == 1) return c;
    if (n == 0) return -1;
    if (errno != EINTR) return -1;
  }
}

bool byte_waiting(int milliseconds) {
  pollfd p{0, POLLIN, 0};
  return poll(&p, 1, milliseconds) > 0;
}

}  // namespace

int keyboard_read_key() {
  enter_raw_mode();
  int c = read_byte();
  if (c == '\n') return 13;
  if (c == 27 && raw_mode && byte_waiting(30)) {
    // An escape sequence (arrow or function key): swallow it, report a key without a code.
    int next = read_byte();
    if (next == '[' || next == 'O') {
      while (byte_waiting(5)) {
        int b = read_byte();
        if (b < 0 || (b >= 0x40 && b <= 0x7E)) break;
      }
    }
    return 0;
  }
  if (c == 127 && raw_mode) return 8;  // the terminal's Backspace key
  return c;
}

void keyboard_prepare() {
  enter_raw_mode();
}

void keyboard_restore() {
  if (raw_mode) {
    tcsetattr(0, TCSANOW, &saved_mode);
    raw_mode = false;
  }
}
