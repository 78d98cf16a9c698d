#include "screen/line_editor.h"

#include <limits.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "devices/graphics.h"
#include "devices/utf8.h"
#include "platform/errors.h"
#include "platform/keys.h"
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

// The part of `text` the editing line shows: all of it while it fits the box, else
// its last PROMPT_LIMIT characters (a long file name scrolls to its end).
std::string shown_part(const std::string& text) {
  const size_t count = text_char_count(text);
  if (count <= static_cast<size_t>(PROMPT_LIMIT)) return text;
  return text.substr(text_char_prefix(text, count - PROMPT_LIMIT));
}

// A script line longer than the field takes is refused whole: a name cut short would
// save under another name, and a cut text would be taken for what was meant.
void refuse_long_script_line(size_t limit) {
  const std::string message =
      "Keystroke script line longer than " + std::to_string(limit) + " characters: not used";
  std::fprintf(stderr, "%s\n", message.c_str());
  message_box(message);
}

// Interactive editing of a line that may be longer than the box: every change draws
// the line's visible part anew, with the cursor after it.
int edit_scrolling_line(MenuRecord& prompt, std::string& text, std::string& edit, int limit,
                        int text_x, int y) {
  const Box line{text_x, y, text_x + PROMPT_LIMIT * glyph_width() - 1, y + glyph_height() - 1};
  TextCursor cursor;
  cursor.y = y;
  for (;;) {
    const std::string shown = shown_part(edit);
    fg_fill_box(fg_background, FG_MODE_REPLACE, line);
    draw_edit_text(prompt, text_x, y, shown);
    cursor.x = text_x + static_cast<int>(text_char_count(shown)) * glyph_width();
    cursor.show();
    const int key = read_key();
    cursor.hide();
    if (key == KEY_ESCAPE) {
      hide_menu(prompt);
      return 0;
    }
    if (key == KEY_ENTER) {
      hide_menu(prompt);
      text = edit;
      return 1;
    }
    if (key == KEY_BACKSPACE && !edit.empty()) {
      edit.erase(text_last_char_start(edit));
    } else if (key >= 32 && key <= 126 && text_char_count(edit) < static_cast<size_t>(limit)) {
      edit += static_cast<char>(key);
    } else if (key >= 0x80 && key <= 0xFF) {
      // A byte of a character beyond ASCII: it starts a character or ends one.
      std::string longer = edit + static_cast<char>(key);
      if (text_char_count(longer) > static_cast<size_t>(limit)) {
        beep();
      } else {
        edit.swap(longer);
      }
    } else {
      beep();
    }
  }
}

// The line editor with `limit` characters at most; `scrolls` lets the text be longer
// than the box, whose line then shows the end of the text.
int edit_line(const char* prompt_text, std::string& text, int limit, bool scrolls) {
  const size_t room = scrolls ? static_cast<size_t>(limit) : EDIT_TEXT_MAX;
  std::string edit = text.substr(0, text_char_prefix(text, room));

  MenuRecord prompt;
  init_menu_record(prompt, PROMPT_COLUMN, PROMPT_ROW, PROMPT_WIDTH, PROMPT_HEIGHT,
                   prompt_text ? prompt_text : "", draw_plain);
  show_menu(prompt);

  const int cw = fg_charbox.x2 + 1;
  const int ch = fg_charbox.y2 + 1;
  int cursor_x = prompt.box.x1 + cw;
  const int cursor_y = prompt.box.y1 + ch;

  if (keystroke_script_active()) {
    std::string line;
    if (read_script_line(line)) {
      if (line[0] == '^') {
        draw_edit_text(prompt, cursor_x, cursor_y, shown_part(edit));
        hide_menu(prompt);
        return 0;
      }
      if (line[0] != '_' && line != "\n") {
        line.erase(std::min(line.find('\n'), line.size()));
        if (text_char_count(line) > static_cast<size_t>(limit)) {
          hide_menu(prompt);
          refuse_long_script_line(static_cast<size_t>(limit));
          return 0;
        }
        edit = line;
      }
      draw_edit_text(prompt, cursor_x, cursor_y, shown_part(edit));
      text = edit;
      hide_menu(prompt);
      return 1;
    }
    // The script has ended: the rest of this prompt is typed.
  }

  if (scrolls) return edit_scrolling_line(prompt, text, edit, limit, cursor_x, cursor_y);
  draw_edit_text(prompt, cursor_x, cursor_y, edit);
  const int text_x = cursor_x;
  cursor_x += static_cast<int>(text_char_count(edit)) * glyph_width();

  TextCursor cursor;
  for (;;) {
    cursor.x = cursor_x;
    cursor.y = cursor_y;
    cursor.show();
    const int key = read_key();
    cursor.hide();

    if (key == KEY_ESCAPE) {
      hide_menu(prompt);
      return 0;
    }
    if (key == KEY_ENTER) {
      hide_menu(prompt);
      text = edit;
      return 1;
    }
    if (key == KEY_BACKSPACE) {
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
    if (key >= 32 && key <= 126 && static_cast<int>(edit.size()) < limit) {
      const char typed[2] = {static_cast<char>(key), '\0'};
      edit += typed[0];
      fg_draw_string(fg_foreground, FG_MODE_REPLACE, 0, cursor_x, cursor_y, typed, prompt.box);
      cursor_x += glyph_width();
      continue;
    }
    if (key >= 0x80 && key <= 0xFF) {
      // A byte of a character beyond ASCII (UTF-8 from the terminal): it either
      // starts a character or joins the one before it, which is then drawn again.
      std::string longer = edit + static_cast<char>(key);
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

}  // namespace

int line_editor(const char* prompt_text, std::string& text, int max_length) {
  return edit_line(prompt_text, text, std::clamp(max_length, 0, PROMPT_LIMIT), false);
}

int file_name_editor(const char* prompt_text, std::string& text) {
  return edit_line(prompt_text, text, FILE_NAME_MAX, true);
}

int message_box(const std::string& message) {
  const std::string shown = message.substr(0, text_char_prefix(message, MESSAGE_MAX));
  const int length = static_cast<int>(text_char_count(shown));
  beep();
  MenuRecord box;
  init_menu_record(box, 38 - length / 2, 16, length + 2, 2, shown.c_str(), draw_plain);
  show_menu(box);
  read_key();
  hide_menu(box);
  return 0;
}

int bad_value_message() {
  return message_box("Bad value, press any key to continue");
}
