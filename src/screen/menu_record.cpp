/*
 * Builds and draws the program's text boxes. init_menu_table turns a fixed table of eight menus
 * into MenuRecords through init_menu_record, which places each box in character cells and clamps
 * it to the display. show_menu saves the screen under a box once and then calls the record's draw
 * routine; hide_menu puts that area back and releases it. Toggle menus first replace each "%s" of
 * their text with a switch word, writing into the document's text buffer, and draw_text_box then
 * paints the outline and the lines. A failed save shuts graphics down and reports an error.
 */
#include "screen/menu_record.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/document.h"
#include "platform/errors.h"
#include "platform/numeric.h"

namespace {

const char MAIN_MENU_TEXT[] =
    "Vertical bar chart   Scatter chart    Line graph     3d\n"
    "Axes                 Titles           Regression + mean    \n"
    "eXchange             Data             Key\n"
    "hide Menu            Files\n"
    "Quit";

const char DATA_LAYOUT_TEXT[] =
    "1. Rows and columns\n2. Columns and rows\n3. Rows\n4. Columns\n5. XY columns";

const char FILES_TEXT[] =
    "1. Save as MSP file\n2. Save as text file (e.g. GRAPH.ME)\n\nENTER Finished";

const char EDIT_TITLES_TEXT[] =
    "1. Edit TITLE's       2. Edit TITLEC\n"
    "3. Edit TITLEV        4. Edit first TITLEG\n"
    "5. Edit TITLEG's      6. Edit row titles\n"
    "7. Edit TITLEF's\n"
    "\n"
    "ENTER Finished";

// One "%s", filled by the single word draw_key_switch passes; the other toggle texts likewise hold
// as many "%s" as their draw routine passes words (5, 6 and 3).
const char KEY_MENU_TEXT[] = "1. Toggle key  %s   2. Move key\n3. Change shading\n\nENTER Finished";

const char TITLES_MENU_TEXT[] =
    "1. Toggle main X title     %s  2. Toggle main Y title  %s\n"
    "3. Toggle X titles         %s  4. Toggle graph title   %s\n"
    "5. Toggle floating titles  %s  6. Edit titles\n"
    "\n"
    "ENTER Finished";

const char AXES_MENU_TEXT[] =
    "1. Toggle X axis   %s  2. Toggle Y axis   %s\n"
    "3. Toggle X ticks  %s  4. Toggle Y ticks  %s\n"
    "5. Toggle X scale  %s  6. Toggle Y scale  %s\n"
    "7. Rescale X and Y\n"
    "\n"
    "ENTER Finished";

const char REGRESSION_MENU_TEXT[] =
    "1. Toggle Y on X  %s  2. Toggle X on Y  %s\n3. Toggle mean    %s\n\nENTER Finished";

// Column, row, width and height are in character cells; draw decides whether the text is shown as
// it is or filled with switch words.
struct MenuTableEntry {
  MenuDrawRoutine draw;
  int column, row, width, height;
  const char* text;
};

// The order follows MenuIndex main to regression; MenuIndex::key_box (8) has no entry here, so
// init_menu_table leaves that record alone.
const MenuTableEntry MENU_TABLE_ENTRIES[8] = {
    {draw_plain, 10, 0, 60, 6, MAIN_MENU_TEXT},
    {draw_plain, 29, 10, 23, 6, DATA_LAYOUT_TEXT},
    {draw_plain, 18, 10, 44, 5, FILES_TEXT},
    {draw_plain, 14, 8, 50, 7, EDIT_TITLES_TEXT},
    {draw_key_switch, 22, 7, 35, 5, KEY_MENU_TEXT},
    {draw_titles_switches, 10, 8, 61, 6, TITLES_MENU_TEXT},
    {draw_axes_switches, 13, 7, 48, 7, AXES_MENU_TEXT},
    {draw_regression_switches, 16, 8, 46, 5, REGRESSION_MENU_TEXT},
};

// charbox's x2 and y2 are inclusive edges, hence the + 1 to get a cell's size in pixels.
int cell_width(Canvas& canvas) {
  return canvas.charbox().x2 + 1;
}
int cell_height(Canvas& canvas) {
  return canvas.charbox().y2 + 1;
}

// Copies `format` into the document's text buffer with each "%s" replaced, in order,
// by the next of `words` (missing words leave nothing); the result is cut to the
// buffer's size.
void fill_switch_words(ChartDocument& doc, const char* format, const char* const* words,
                       int word_count) {
  std::string out;
  int next = 0;
  // Example: "Toggle mean    %s" with the word "ON " becomes "Toggle mean    ON ". A '%' not
  // followed by 's' is copied as it stands, and a "%s" past word_count adds nothing.
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      if (next < word_count) out += words[next];
      ++next;
      ++p;
    } else {
      out += *p;
    }
  }
  // One byte is kept back for the terminating '\0', so an over-long result is cut rather than
  // overrunning text_buffer.
  const size_t n = std::min(out.size(), sizeof doc.text_buffer - 1);
  std::memcpy(doc.text_buffer, out.data(), n);
  doc.text_buffer[n] = '\0';
}

long free_memory_bytes() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  // A negative result from either sysconf call gives 0 rather than a meaningless product.
  if (pages < 0 || page_size < 0) return 0;
  return pages * page_size;
}

// Graphics are shut down before the diagnostic (menu text, free memory, errno text) is printed to
// stdout, and report_error then takes over.
[[noreturn]] void save_under_failed(const MenuRecord& record) {
  fg_shutdown();
  std::fputs("fg_save() failed\nMenu text:\n", stdout);
  std::fputs(record.text ? record.text : "", stdout);
  std::printf("\n\nMemory left: %ld\n", free_memory_bytes());
  std::fflush(stdout);
  std::perror("\nperror()");
  report_error("Out of memory saving menu area");
}

}  // namespace

// A nonzero switch shows "OFF"; "ON " is padded to three characters so both words take the same
// width in the menu columns.
const char* switch_word(int value) {
  return value != 0 ? "OFF" : "ON ";
}

void draw_plain(Canvas& canvas, MenuRecord& record) {
  draw_text_box(canvas, record, record.text);
}

void draw_regression_switches(Canvas& canvas, MenuRecord& record) {
  ChartDocument& doc = *record.doc;
  const char* words[] = {switch_word(doc.YONX), switch_word(doc.XONY), switch_word(doc.MEAN)};
  fill_switch_words(doc, record.text, words, 3);
  draw_text_box(canvas, record, doc.text_buffer);
}

void draw_axes_switches(Canvas& canvas, MenuRecord& record) {
  ChartDocument& doc = *record.doc;
  const char* words[] = {switch_word(doc.XAXIS),  switch_word(doc.YAXIS),  switch_word(doc.XTICKS),
                         switch_word(doc.YTICKS), switch_word(doc.XSCALE), switch_word(doc.YSCALE)};
  fill_switch_words(doc, record.text, words, 6);
  draw_text_box(canvas, record, doc.text_buffer);
}

void draw_titles_switches(Canvas& canvas, MenuRecord& record) {
  ChartDocument& doc = *record.doc;
  const char* words[] = {switch_word(doc.MAINXTITLE), switch_word(doc.YTITLE),
                         switch_word(doc.XTITLES), switch_word(doc.MAINTITLE),
                         switch_word(doc.FLOATTITLES)};
  fill_switch_words(doc, record.text, words, 5);
  draw_text_box(canvas, record, doc.text_buffer);
}

void draw_key_switch(Canvas& canvas, MenuRecord& record) {
  ChartDocument& doc = *record.doc;
  const char* words[] = {switch_word(doc.KEY)};
  fill_switch_words(doc, record.text, words, 1);
  draw_text_box(canvas, record, doc.text_buffer);
}

void init_menu_record(Canvas& canvas, MenuRecord& record, int column, int row, int width,
                      int height, const char* text, MenuDrawRoutine draw) {
  record.draw = draw;
  record.column = column;
  record.row = row;
  record.width = width;
  record.height = height;
  record.text = text;
  record.save_under = 1;

  const Box& d = canvas.displaybox();
  const int cw = cell_width(canvas);
  const int ch = cell_height(canvas);
  // Cell arithmetic in long long so that huge cell counts cannot overflow; each edge is
  // then clamped on its own side of the display only (a box wholly off the display
  // keeps its far edges) and saturated to the int range.
  Box b;
  // Example: column 10 with 9-pixel cells and d.x1 = 0 gives x1 = 90; with width 60, x2 = (10 +
  // 60) * 9 = 630, then min'd with d.x2.
  b.x1 = std::max(clamp_to_int(static_cast<long long>(column) * cw + d.x1), d.x1);
  b.y1 = std::max(clamp_to_int(static_cast<long long>(row) * ch + d.y1), d.y1);
  b.x2 = std::min(clamp_to_int((static_cast<long long>(column) + width) * cw + d.x1), d.x2);
  b.y2 = std::min(clamp_to_int((static_cast<long long>(row) + height) * ch + d.y1), d.y2);
  record.box = b;
  record.shown = 0;
  record.saved_area.reset();
}

void init_menu_table(Screen& screen, ChartDocument& doc) {
  Canvas& canvas = screen.canvas;
  for (int i = 0; i < 8; ++i) {
    const MenuTableEntry& e = MENU_TABLE_ENTRIES[i];
    MenuRecord& record = screen.menu_table.records[i];
    init_menu_record(canvas, record, e.column, e.row, e.width, e.height, e.text, e.draw);
    // Only toggle menus get the document; plain records keep whatever doc they held before.
    if (e.draw != draw_plain) record.doc = &doc;
  }
}

void show_menu(Canvas& canvas, MenuRecord& record) {
  // A record already shown keeps the area saved when it was first shown; saving
  // again would store the menu itself as "the screen under it".
  if (record.save_under == 1 && record.shown == 0) {
    SavedAreaHandle saved = canvas.save(record.box);
    // A failed save ends the program here, so a shown record always holds its saved area.
    if (!saved) save_under_failed(record);
    record.saved_area = std::move(saved);
    record.shown = 1;
  }
  // The draw runs on every call, also when the box is already shown, so calling again repaints it
  // with the current switch words.
  if (record.draw) record.draw(canvas, record);
}

void hide_menu(Canvas& canvas, MenuRecord& record) {
  if (record.shown == 1 && record.save_under == 1) {
    // restore takes the handle by move; the reset that follows leaves the record empty whether or
    // not an area was held.
    if (record.saved_area) canvas.restore(std::move(record.saved_area));
    record.saved_area.reset();
    record.shown = 0;
  }
}

void draw_text_box(Canvas& canvas, MenuRecord& record, const char* text) {
  const Box& box = record.box;
  canvas.fill_box(canvas.background(), PixelMode::replace, box);
  canvas.draw_box(canvas.foreground(), PixelMode::replace, LineStyle::solid, box,
                  canvas.displaybox());

  const int cw = cell_width(canvas);
  const int ch = cell_height(canvas);
  // The text starts one cell in from the left edge and one cell below the top edge; each further
  // line is one cell lower (y decreasing).
  const int x = box.x1 + cw;
  int y = box.y2 - ch;
  // A null text still leaves a blank outlined box.
  if (text == nullptr) return;
  std::string line;
  const char* p = text;
  for (;;) {
    const char* end = std::strchr(p, '\n');
    const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
    // An empty line draws nothing but still moves y down, so "\n\n" in FILES_TEXT gives a blank
    // row before "ENTER Finished".
    if (len > 0) {
      line.assign(p, len);
      canvas.draw_string(canvas.foreground(), PixelMode::replace, 0, x, y, line.c_str(), box);
    }
    y -= ch;
    if (!end) break;
    p = end + 1;
  }
}
