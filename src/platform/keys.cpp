#include "platform/keys.h"

#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/keyboard.h"

namespace {

DisplayKeySource display_key_source = nullptr;
FILE* script = nullptr;
bool script_active = false;
// The current script line, whole (newline kept), and the next character to hand out.
std::string script_line;
size_t script_position = 0;

void end_script() {
  script_active = false;
  if (script) std::fclose(script);
  script = nullptr;
  script_line.clear();
  script_position = 0;
}

// Reads the next script line whole, however long (a prompt must see all of a long
// answer to refuse it, never a piece of it); false at the script's end. Keys are
// handed out of it one by one, so its length changes nothing for them.
bool fetch_script_line() {
  script_position = 0;
  script_line.clear();
  for (int c; (c = std::getc(script)) != EOF;) {
    script_line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (script_line.empty() || script_line[0] == '\0') {
    end_script();
    return false;
  }
  // A line ends at its first zero byte, as a C string would.
  script_line.resize(std::strlen(script_line.c_str()));
  // Scripts are text: a line ended by CR LF (written on DOS or Windows) ends in a
  // newline alone, as text-mode reading gives it.
  const size_t n = script_line.size();
  if (n >= 2 && script_line[n - 2] == '\r' && script_line[n - 1] == '\n')
    script_line.erase(n - 2, 1);
  return true;
}

// A key from the script, or -1 once the script has ended.
int script_key() {
  while (script_active) {
    if (script_position >= script_line.size() && !fetch_script_line()) break;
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

bool read_script_line(std::string& line) {
  if (!script_active) return false;
  if (!fetch_script_line()) return false;
  line = script_line;
  script_position = script_line.size();
  return true;
}

void wait_any_key() {
  if (script_key() >= 0) return;
  device_or_keyboard_key();
}

void reset_keys() {
  end_script();
}
