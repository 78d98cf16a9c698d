#include "platform/keys.h"

#include <cstring>

#include "platform/errors.h"
#include "platform/keyboard.h"

namespace {

DisplayKeySource display_key_source = nullptr;
FILE* script = nullptr;
bool script_active = false;
char script_line[SCRIPT_LINE_MAX + 2] = "";
int script_position = 0;

void end_script() {
  script_active = false;
  if (script) std::fclose(script);
  script = nullptr;
  script_line[0] = '\0';
  script_position = 0;
}

// Reads the next script line (at most SCRIPT_LINE_MAX characters); false at its end.
bool fetch_script_line() {
  script_position = 0;
  if (!std::fgets(script_line, SCRIPT_LINE_MAX + 1, script) || script_line[0] == '\0') {
    end_script();
    return false;
  }
  // Scripts are text: a line ended by CR LF (written on DOS or Windows) ends in a
  // newline alone, as text-mode reading gives it.
  size_t n = std::strlen(script_line);
  if (n >= 2 && script_line[n - 2] == '\r' && script_line[n - 1] == '\n') {
    script_line[n - 2] = '\n';
    script_line[n - 1] = '\0';
  }
  return true;
}

// A key from the script, or -1 once the script has ended.
int script_key() {
  while (script_active) {
    if (script_line[script_position] == '\0' && !fetch_script_line()) break;
    char c = script_line[script_position++];
    if (c == '_' || c == '\n') return 13;
    if (c == '^') return 27;
    return static_cast<unsigned char>(c);
  }
  return -1;
}

// A key from the display's own keyboard, else the terminal or standard input.
// -1 at the end of input; -2 when the display was closed.
int device_or_keyboard_key() {
  if (display_key_source) {
    int k = display_key_source();
    if (k != -1) return k;
  }
  return keyboard_read_key();
}

}  // namespace

void set_display_key_source(DisplayKeySource source) {
  display_key_source = source;
}

bool open_keystroke_script(const char* name) {
  end_script();
  script = std::fopen(name, "r");
  if (!script) return false;
  script_active = true;
  return true;
}

bool keystroke_script_active() {
  return script_active;
}

int read_key() {
  int k = script_key();
  if (k >= 0) return k;
  k = device_or_keyboard_key();
  if (k < 0) {
    // No more keys will come: end the run as Quit would.
    run_display_shutdown();
    exit_program(0);
  }
  return k;
}

bool read_script_line(char* buffer, int size) {
  if (!script_active) return false;
  if (!fetch_script_line()) return false;
  std::snprintf(buffer, size, "%s", script_line);
  script_position = static_cast<int>(std::strlen(script_line));
  return true;
}

void wait_any_key() {
  if (script_key() >= 0) return;
  device_or_keyboard_key();
}

void reset_keys() {
  end_script();
}
