#include "screen/line_editor.h"

#include <algorithm>
#include <cstdio>

#include "devices/graphics.h"
#include "devices/utf8.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/keystroke_script.h"
#include "screen/menu_record.h"

namespace {

// Room of the edit text: longer initial texts are cut here.
constexpr size_t EDIT_TEXT_MAX = 99;

// Where the prompt box sits, in character cells.
constexpr int PROMPT_COLUMN = 5, PROMPT_ROW = 10, PROMPT_WIDTH = 70, PROMPT_HEIGHT = 4;
constexpr int PROMPT_LIMIT = PROMPT_WIDTH - 2;

constexpr size_t MESSAGE_MAX = 77;

// A prompt gets a script line whole up to more characters than any prompt takes, so a
// longer one is refused, never cut.
static_assert(SCRIPT_LINE_MAX + 1 > 4 * static_cast<size_t>(FILE_NAME_MAX));

// One character cell of the running device.
int glyph_width(Canvas& canvas) {
  return canvas.charbox().width();
}
int glyph_height(Canvas& canvas) {
  return canvas.charbox().height();
}

// The block cursor, drawn and removed by the same exclusive-or fill.
struct TextCursor {
  Canvas& canvas;
  int x = 0, y = 0;
  bool shown = false;

  void toggle() {
    canvas.fill_box(canvas.foreground(), PixelMode::invert,
                    Box{x, y, x + glyph_width(canvas), y + glyph_height(canvas)});
    shown = !shown;
  }
  void show() {
    if (!shown) toggle();
  }
  void hide() {
    if (shown) toggle();
  }
};

void draw_edit_text(Canvas& canvas, const MenuRecord& prompt, int x, int y,
                    const std::string& text) {
  canvas.draw_string(canvas.foreground(), PixelMode::replace, 0, x, y, text.c_str(), prompt.box);
}

// The part of `text` the editing line shows: all of it while it fits the box, else
// its last PROMPT_LIMIT characters (a long file name scrolls to show its end).
std::string shown_part(const std::string& text) {
  const size_t count = text_char_count(text);
  if (count <= static_cast<size_t>(PROMPT_LIMIT)) return text;
  return text.substr(text_char_prefix(text, count - PROMPT_LIMIT));
}

// A script line longer than the prompt takes is refused whole: a file name cut short
// would save under another name (or over another file), a cut value would be taken
// for what was meant.
void refuse_long_script_line(Canvas& canvas, int limit) {
  const std::string message =
      "Keystroke script line longer than " + std::to_string(limit) + " characters: not used";
  std::fputs((message + "\n").c_str(), stderr);
  message_box(canvas, message);
}

// The line editor for at most `limit` characters. Up to PROMPT_LIMIT characters the
// text stands in the box as typed; a longer text (a file name) scrolls, the box
// showing its end.
int edit_line(Canvas& canvas, const char* prompt_text, std::string& text, int limit) {
  const bool scrolls = limit > PROMPT_LIMIT;
  const size_t room = scrolls ? static_cast<size_t>(limit) : EDIT_TEXT_MAX;
  std::string edit = text.substr(0, text_char_prefix(text, room));

  MenuRecord prompt;
  init_menu_record(canvas, prompt, PROMPT_COLUMN, PROMPT_ROW, PROMPT_WIDTH, PROMPT_HEIGHT,
                   prompt_text ? prompt_text : "", draw_plain);
  show_menu(canvas, prompt);

  const int cw = canvas.charbox().x2 + 1;
  const int ch = canvas.charbox().y2 + 1;
  int cursor_x = prompt.box.x1 + cw;
  const int cursor_y = prompt.box.y1 + ch;
  const int text_x = cursor_x;

  // Draws the shown part of a scrolling text anew; the cursor goes after it.
  const auto draw_scrolled = [&] {
    canvas.fill_box(canvas.background(), PixelMode::replace,
                    Box{text_x, cursor_y, text_x + PROMPT_LIMIT * glyph_width(canvas) - 1,
                        cursor_y + glyph_height(canvas) - 1});
    const std::string shown = shown_part(edit);
    draw_edit_text(canvas, prompt, text_x, cursor_y, shown);
    cursor_x = text_x + static_cast<int>(text_char_count(shown)) * glyph_width(canvas);
  };
  // True when the text is (or was, before a change) longer than the box shows.
  const auto beyond_box = [](const std::string& t) {
    return text_char_count(t) > static_cast<size_t>(PROMPT_LIMIT);
  };

  if (scrolls && beyond_box(edit)) {
    draw_scrolled();
  } else {
    draw_edit_text(canvas, prompt, cursor_x, cursor_y, edit);
    cursor_x += static_cast<int>(text_char_count(edit)) * glyph_width(canvas);
  }

  TextCursor cursor{canvas};
  for (;;) {
    cursor.x = cursor_x;
    cursor.y = cursor_y;
    cursor.show();
    const Key key = program_input().next_key(KeyRequest::prompt);
    cursor.hide();

    if (key.is_escape() || key.ends_input()) {
      hide_menu(canvas, prompt);
      return 0;
    }
    if (key.kind() == Key::Kind::line) {  // a whole answer at once
      hide_menu(canvas, prompt);
      if (text_char_count(key.text()) > static_cast<size_t>(limit)) {
        refuse_long_script_line(canvas, limit);
        return 0;
      }
      text = key.text();
      return 1;
    }
    if (key.is_enter()) {
      hide_menu(canvas, prompt);
      text = edit;
      return 1;
    }
    if (key.is_backspace()) {
      if (edit.empty()) {
        beep();
        continue;
      }
      const bool was_scrolled = scrolls && beyond_box(edit);
      edit.erase(text_last_char_start(edit));  // a whole character, not one byte
      if (was_scrolled) {
        draw_scrolled();
        continue;
      }
      cursor_x -= glyph_width(canvas);
      canvas.fill_box(
          canvas.background(), PixelMode::replace,
          Box{cursor_x, cursor_y, cursor_x + glyph_width(canvas), cursor_y + glyph_height(canvas)});
      continue;
    }
    const unsigned char code = key.code();
    if (code >= 32 && code <= 126 && text_char_count(edit) < static_cast<size_t>(limit)) {
      const char typed[2] = {static_cast<char>(code), '\0'};
      edit += typed[0];
      if (scrolls && beyond_box(edit)) {
        draw_scrolled();
        continue;
      }
      canvas.draw_string(canvas.foreground(), PixelMode::replace, 0, cursor_x, cursor_y, typed,
                         prompt.box);
      cursor_x += glyph_width(canvas);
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
      if (scrolls && (beyond_box(edit) || beyond_box(longer))) {
        edit.swap(longer);
        draw_scrolled();
        continue;
      }
      const size_t start = text_last_char_start(longer);
      const int from =
          text_x + static_cast<int>(text_char_count(longer.substr(0, start))) * glyph_width(canvas);
      canvas.fill_box(canvas.background(), PixelMode::replace,
                      Box{from, cursor_y, cursor_x, cursor_y + glyph_height(canvas)});
      canvas.draw_string(canvas.foreground(), PixelMode::replace, 0, from, cursor_y,
                         longer.c_str() + start, prompt.box);
      edit.swap(longer);
      cursor_x = text_x + static_cast<int>(after) * glyph_width(canvas);
      continue;
    }
    beep();
  }
}

}  // namespace

int line_editor(Canvas& canvas, const char* prompt_text, std::string& text, int max_length) {
  return edit_line(canvas, prompt_text, text, std::clamp(max_length, 0, PROMPT_LIMIT));
}

int file_name_editor(Canvas& canvas, const char* prompt_text, std::string& text) {
  return edit_line(canvas, prompt_text, text, FILE_NAME_MAX);
}

int message_box(Canvas& canvas, const std::string& message) {
  const std::string shown = message.substr(0, text_char_prefix(message, MESSAGE_MAX));
  const int length = static_cast<int>(text_char_count(shown));
  beep();
  MenuRecord box;
  init_menu_record(canvas, box, 38 - length / 2, 16, length + 2, 2, shown.c_str(), draw_plain);
  show_menu(canvas, box);
  program_input().next_key();  // any key; the end of input ends the wait too
  hide_menu(canvas, box);
  return 0;
}

int bad_value_message(Canvas& canvas) {
  return message_box(canvas, "Bad value, press any key to continue");
}
