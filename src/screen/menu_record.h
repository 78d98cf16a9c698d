// Menu records: every text box on the screen (command bar, sub-menus, key box, prompt
// and message boxes), placed in character cells from the display's bottom-left corner,
// with the screen area under a shown box saved and put back when it is hidden.
// Needs only the graphics layer and the document's switches and text buffer.
#pragma once

#include "devices/canvas.h"
#include "devices/graphics.h"
#include "document/document.h"

struct MenuRecord;
using MenuDrawRoutine = void (*)(Canvas& canvas, MenuRecord& record);

struct MenuRecord {
  MenuDrawRoutine draw = nullptr;
  int column = 0, row = 0, width = 0, height = 0;  // character cells
  int save_under = 1;
  int shown = 0;
  const char* text = "";  // lines separated by newlines; toggle menus hold "%s"
  Box box;                // device box, clamped to the display
  SavedAreaHandle saved_area;
  // The document whose switches a toggle menu shows; its text buffer receives the
  // filled-in text. Null for records that show their text as it is.
  ChartDocument* doc = nullptr;
};

// The records of the menu table, in table order.
enum class MenuIndex {
  main = 0,
  data_layout = 1,
  files = 2,
  edit_titles = 3,
  key = 4,
  titles = 5,
  axes = 6,
  regression = 7,
  key_box = 8,
};

// The nine records of the menu table, indexed by MenuIndex.
struct MenuTable {
  static constexpr int kSize = 9;
  MenuRecord records[kSize];

  MenuRecord& operator[](MenuIndex i) { return records[static_cast<int>(i)]; }
  const MenuRecord& operator[](MenuIndex i) const { return records[static_cast<int>(i)]; }
  MenuRecord* begin() { return records; }
  MenuRecord* end() { return records + kSize; }
  const MenuRecord* begin() const { return records; }
  const MenuRecord* end() const { return records + kSize; }
};

// The screen: the canvas the chart and the menus are drawn on, and the text boxes on
// it. The boxes are made when a surface is started (init_menu_table) and destroyed
// with the screen.
struct Screen {
  explicit Screen(Canvas on) : canvas(on) {}
  Canvas canvas;
  MenuTable menu_table;
};

// Draw routines.
void draw_plain(Canvas& canvas, MenuRecord& record);
void draw_regression_switches(Canvas& canvas, MenuRecord& record);
void draw_axes_switches(Canvas& canvas, MenuRecord& record);
void draw_titles_switches(Canvas& canvas, MenuRecord& record);
void draw_key_switch(Canvas& canvas, MenuRecord& record);

// "OFF" while the switch is on, "ON " while it is off.
const char* switch_word(int value);

// Sets the cells and text, save-under 1, shown 0, and computes the clamped box.
void init_menu_record(Canvas& canvas, MenuRecord& record, int column, int row, int width,
                      int height, const char* text, MenuDrawRoutine draw = draw_plain);

// Initialises records 0 to 7 of the screen's menu table (display start-up); the
// toggle menus show the switches of `doc`.
void init_menu_table(Screen& screen, ChartDocument& doc);

// Saves the area under the box (when the record saves), then paints it. A failed save
// ends the program ("Out of memory saving menu area").
void show_menu(Canvas& canvas, MenuRecord& record);

// Puts back and releases the saved area, if one is held.
void hide_menu(Canvas& canvas, MenuRecord& record);

// Paints the box (background, outline) and the text's lines from the top.
void draw_text_box(Canvas& canvas, MenuRecord& record, const char* text);
