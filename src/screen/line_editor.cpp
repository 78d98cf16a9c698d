#include "screen/line_editor.h"

#include <algorithm>

#include "devices/graphics.h"
#include "devices/utf8.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "screen/menu_record.h"

namespace {

// Room of the edit text: longer initial texts are cut here.
constexpr size_t EDIT_TEXT_MAX = 99;

// Where the prompt box sits, in character cells.
constexpr int PROMPT_COLUMN = 5, PROMPT_ROW = 10, PROMPT_WIDTH = 70, PROMPT_HEIGHT = 4;
constexpr int PROMPT_LIMIT = PROMPT_WIDTH - 2;

constexpr size_t MESSAGE_MAX = 77;

// One character cell of the running device.
int glyph_width() {
  return fg_charbox.width();
}
int glyph_height() {
  return fg_charbox.height();
}

// The block cursor, drawn and removed by the same exclusive-or fill.
struct TextCursor {
  int x = 0, y = 0;
  bool shown = false;

  void toggle() {
    fg_fill_box(fg_foreground, FG_MODE_XOR, Box{x, y, x + glyph_width(), y + glyph_height()});
    shown = !shown;
  }
  void show() {
    if (!shown) toggle();
  }
  void hide() {
    if (shown) toggle();
  }
};

void draw_edit_text(const MenuRecord& prompt, int x, int y, const std::string& text) {
  fg_draw_string(fg_foreground, FG_MODE_REPLACE, 0, x, y, text.c_str(), prompt.box);
}

}  // namespace

int line_editor(const char* prompt_text, std::string& text, int max_length) {
  std::string edit = text.substr(0, text_char_prefix(text, EDIT_TEXT_MAX));

  MenuRecord prompt;
  init_menu_record(prompt, PROMPT_COLUMN, PROMPT_ROW, PROMPT_WIDTH, PROMPT_HEIGHT,
                   prompt_text ? prompt_text : "", draw_plain);
  show_menu(prompt);

  const int limit = std::clamp(max_length, 0, PROMPT_LIMIT);
  const int cw = fg_charbox.x2 + 1;
  const int ch = fg_charbox.y2 + 1;
  int cursor_x = prompt.box.x1 + cw;
  const int cursor_y = prompt.box.y1 + ch;

  draw_edit_text(prompt, cursor_x, cursor_y, edit);
  const int text_x = cursor_x;
  cursor_x += static_cast<int>(text_char_count(edit)) * glyph_width();

  TextCursor cursor;
  for (;;) {
    cursor.x = cursor_x;
    cursor.y = cursor_y;
    cursor.show();
    const Key key = program_input().next_key(KeyRequest::prompt);
    cursor.hide();

    if (key.is_escape() || key.ends_input()) {
      hide_menu(prompt);
      return 0;
    }
    if (key.kind() == Key::Kind::line) {  // a whole answer at once
      const std::string& line = key.text();
      text = line.substr(0, text_char_prefix(line, static_cast<size_t>(limit)));
      hide_menu(prompt);
      return 1;
    }
    if (key.is_enter()) {
      hide_menu(prompt);
      text = edit;
      return 1;
    }
    if (key.is_backspace()) {
      if (edit.empty()) {
        beep();
        continue;
      }
      edit.erase(text_last_char_start(edit));  // a whole character, not one byte
      cursor_x -= glyph_width();
      fg_fill_box(fg_background, FG_MODE_REPLACE,
                  Box{cursor_x, cursor_y, cursor_x + glyph_width(), cursor_y + glyph_height()});
      continue;
    }
    const unsigned char code = key.code();
    if (code >= 32 && code <= 126 && text_char_count(edit) < static_cast<size_t>(limit)) {
      const char typed[2] = {static_cast<char>(code), '\0'};
      edit += typed[0];
      fg_draw_string(fg_foreground, FG_MODE_REPLACE, 0, cursor_x, cursor_y, typed, prompt.box);
      cursor_x += glyph_width();
      continue;
    }
    if (code >= 0x80) {
      // A byte of a character beyond ASCII (UTF-8 from the terminal): it either
      // starts a character or joins the one before it, which is then drawn again.
      std::string longer = edit + static_cast<char>(code);
      const size_t before = text_char_count(edit), after = text_char_count(longer);
      if (after > before && before >= static_cast<size_t>(limit)) {
        beep();
        continue;
      }
      const size_t start = text_last_char_start(longer);
      const int from =
          text_x + static_cast<int>(text_char_count(longer.substr(0, start))) * glyph_width();
      fg_fill_box(fg_background, FG_MODE_REPLACE,
                  Box{from, cursor_y, cursor_x, cursor_y + glyph_height()});
      fg_draw_string(fg_foreground, FG_MODE_REPLACE, 0, from, cursor_y, longer.c_str() + start,
                     prompt.box);
      edit.swap(longer);
      cursor_x = text_x + static_cast<int>(after) * glyph_width();
      continue;
    }
    beep();
  }
}

int message_box(const std::string& message) {
  const std::string shown = message.substr(0, text_char_prefix(message, MESSAGE_MAX));
  const int length = static_cast<int>(text_char_count(shown));
  beep();
  MenuRecord box;
  init_menu_record(box, 38 - length / 2, 16, length + 2, 2, shown.c_str(), draw_plain);
  show_menu(box);
  program_input().next_key();  // any key; the end of input ends the wait too
  hide_menu(box);
  return 0;
}

int bad_value_message() {
  return message_box("Bad value, press any key to continue");
}
