/*
 * Holds the interactive editors behind the title menu, the x,y pair entry and the rescale command.
 * Each editor asks for text through line_editor and parses numbers with scan_numbers. It checks
 * them against fixed ranges and writes accepted values into the ChartDocument. A rejected value
 * shows bad_value_message, and the editor asks again or gives up. When allocation fails, the
 * editor reports it through out_of_memory. Most loops also stop as soon as program_input() reports
 * that input has ended.
 */
#include "menus/editors.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "document/document.h"
#include "layout/chart.h"
#include "layout/scales.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/numeric.h"
#include "screen/line_editor.h"
#include "screen/menu_record.h"

namespace {

constexpr int TEXT_LIMIT = TITLE_MAX;  // asked of the line editor for texts
// Passed as the maximum length to line_editor for the position, x,y pair and range prompts.
constexpr int POSITION_LIMIT = 60;
constexpr int XY_PAIR_LIMIT = 11;
constexpr int RANGE_LIMIT = 40;

// Marked noreturn, so the catch blocks that call it need no path that continues with a
// half-updated vector.
[[noreturn]] void out_of_memory() {
  report_error("Out of memory (realloc failed)");
}

void skip_blanks(const char*& p) {
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
}

// Edits one fixed text in place: a cancelled prompt leaves it as it was.
void edit_fixed_text(Canvas& canvas, const char* prompt, std::string& field) {
  std::string text = field;
  if (line_editor(canvas, prompt, text, TEXT_LIMIT)) field = text;
}

// Walks title slots 0.. while below `count` (and the row title limit), each prompt
// starting from the slot's text; Escape ends the walk, an empty answer makes the slot
// absent.
void edit_title_slots(Canvas& canvas, const char* prompt, std::vector<TitleSlot>& slots,
                      int count) {
  for (int i = 0; i < count && i < ROW_TITLE_LIMIT; ++i) {
    // A slot past the end of the vector, or one holding no text, starts the prompt empty.
    std::string text = (i < static_cast<int>(slots.size()) && slots[i]) ? *slots[i] : "";
    if (!line_editor(canvas, prompt, text, TEXT_LIMIT)) return;
    try {
      // The vector grows only when an answer is accepted, so pressing Escape at a new slot leaves
      // its size unchanged.
      if (i >= static_cast<int>(slots.size())) slots.resize(i + 1);
      if (text.empty())
        slots[i].reset();
      else
        slots[i] = text;
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  }
}

std::string position_text(const FloatingTitle& title) {
  char rotation[16];
  std::snprintf(rotation, sizeof rotation, "%d", title.rotation);
  // For a title at rotation 90, the prompt shows x and y through format_number with 3, then ",90".
  return format_number(title.x, 3) + "," + format_number(title.y, 3) + "," + rotation;
}

// Asks "Enter X, Y, rotation" until a position inside the title area is typed; the
// initial text is `initial()` on every try.
template <typename Initial>
void ask_position(Canvas& canvas, FloatingTitle& title, Initial initial) {
  for (;;) {
    std::string text = initial();
    // The editor's return value is ignored. A cancelled prompt simply parses whatever text it
    // holds, and only the end of input leaves the loop.
    line_editor(canvas, "Enter X, Y, rotation", text, POSITION_LIMIT);
    if (program_input().ended()) return;
    float xy[2] = {0, 0};
    int rotation = 0;
    // Two numbers are enough. For example, "0.5, 0.3" gives n = 2 and keeps rotation at 0.
    const int n = scan_numbers(text, "f,f,d", xy, &rotation);
    // The bounds are doubles; the typed values are compared as stored floats.
    const double x = xy[0], y = xy[1];
    // The title area accepts x in -0.1..1.1 and y in -0.1..0.7. This is slightly wider than the
    // 0..1 by 0..0.6 used by draw_title_text.
    if (n >= 2 && x >= -0.1 && x <= 1.1 && y >= -0.1 && y <= 0.7) {
      title.x = xy[0];
      title.y = xy[1];
      title.rotation = rotation;
      return;
    }
    bad_value_message(canvas);
  }
}

void floating_title_editor(Canvas& canvas, ChartDocument& doc) {
  std::vector<FloatingTitle>& titles = doc.floating_titles;
  // The index advances only past titles that are kept, because erasing one shifts the next into
  // slot i.
  for (size_t i = 0; i < titles.size();) {
    std::string text = titles[i].text;
    if (!line_editor(canvas, "Enter next TITLEF (ESC to break out):", text, TEXT_LIMIT)) break;
    if (text.empty()) {
      titles.erase(titles.begin() + static_cast<std::ptrdiff_t>(i));
      try {
        titles.shrink_to_fit();
      } catch (const std::bad_alloc&) {
        out_of_memory();
      }
      continue;  // the next title has moved into place i
    }
    try {
      titles[i].text = text;
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
    FloatingTitle& title = titles[i];
    // Each retry of the position starts from the title's current x, y and rotation.
    ask_position(canvas, title, [&title] { return position_text(title); });
    if (program_input().ended()) return;
    ++i;
  }

  // After the existing titles, new ones are appended until an empty answer or Escape. Each new
  // title's position prompt starts blank.
  for (;;) {
    std::string text;
    if (!line_editor(canvas, "Enter new TITLEF:", text, TEXT_LIMIT) || text.empty()) return;
    FloatingTitle title;
    title.text = text;
    ask_position(canvas, title, [] { return std::string(); });
    if (program_input().ended()) return;
    try {
      titles.push_back(title);
    } catch (const std::bad_alloc&) {
      out_of_memory();
    }
  }
}

bool read_range(Canvas& canvas, const char* prompt, float minimum, float maximum, float increment,
                float values[3], bool& cancelled) {
  // The prompt starts from the current minimum, maximum and increment. `cancelled` lets the caller
  // tell Escape apart from bad input, which also returns false.
  std::string text = format_number(minimum, 3) + "," + format_number(maximum, 3) + "," +
                     format_number(increment, 3);
  cancelled = !line_editor(canvas, prompt, text, RANGE_LIMIT);
  if (cancelled) return false;
  if (scan_numbers(text, "f,f,f", values, nullptr) < 3) return false;
  // Ranges that are not finite would leave the axes nothing sound to draw.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(values[i])) return false;
  // For example, "0,10,2" is accepted, while "5,5,1" (max not above min) and "0,10,0" (no positive
  // increment) are rejected.
  return values[1] > values[0] && values[2] > 0;
}

}  // namespace

// Follows the pattern one character at a time. A comma must match a literal comma in the text, 'f'
// reads a float into the next floats slot, and any other character reads a base-10 long into the
// next ints slot, clamped to int. Blanks are skipped before each step. The result counts the
// numbers read before the first mismatch, so "3, 4" against "d,d,f" returns 2.
int scan_numbers(const std::string& text, const char* pattern, float* floats, int* ints) {
  const char* p = text.c_str();
  int read = 0;
  for (const char* q = pattern; *q != '\0'; ++q) {
    skip_blanks(p);
    if (*q == ',') {
      if (*p != ',') return read;
      ++p;
      continue;
    }
    char* end = nullptr;
    if (*q == 'f') {
      const float v = std::strtof(p, &end);
      if (end == p) return read;
      *floats++ = v;
    } else {
      const long v = std::strtol(p, &end, 10);
      if (end == p) return read;
      *ints++ = clamp_to_int(v);
    }
    p = end;
    ++read;
  }
  return read;
}

void title_editor(ChartDocument& doc, Screen& screen) {
  Canvas& canvas = screen.canvas;
  MenuRecord& menu = screen.menu_table[MenuIndex::edit_titles];
  // The menu stays shown while keys '1' to '7' run their editors. Enter or Escape hides it; the
  // end of input returns with the menu still shown.
  show_menu(canvas, menu);
  for (;;) {
    const Key key = program_input().next_key();
    if (key.ends_input()) return;
    if (key.is_enter() || key.is_escape()) break;
    switch (key.code()) {
      case '1':
        edit_fixed_text(canvas, "Enter first title line:", doc.first_title);
        // The second title line is offered only when the first is not empty.
        if (!doc.first_title.empty())
          edit_fixed_text(canvas, "Enter second title line:", doc.second_title);
        break;
      case '2':
        edit_fixed_text(canvas, "Enter new TITLEC:", doc.TITLEC);
        break;
      case '3':
        edit_fixed_text(canvas, "Enter new TITLEV:", doc.TITLEV);
        break;
      case '4':
        edit_fixed_text(canvas, "Enter new first TITLEG:", doc.first_titleg);
        break;
      case '5':
        edit_title_slots(canvas, "Enter next TITLEG (ESC to break out):", doc.column_titles,
                         doc.column_count);
        break;
      case '6':
        edit_title_slots(canvas, "Enter next row title (ESC to break out):", doc.row_titles,
                         doc.row_count);
        break;
      case '7':
        floating_title_editor(canvas, doc);
        break;
      default:
        break;
    }
  }
  hide_menu(canvas, menu);
}

void xy_pair_entry(Canvas& canvas, ChartDocument& doc) {
  // Every previous pair is dropped before entry starts, so leaving early ends with an empty list.
  doc.xy_pairs.clear();
  char prompt[96];
  std::snprintf(prompt, sizeof prompt, "There are %d data columns\nEnter numbers for next x,y[,z]",
                doc.column_count);
  bool finished = false;
  for (;;) {
    std::string text;
    const bool answered = line_editor(canvas, prompt, text, XY_PAIR_LIMIT);
    if (program_input().ended()) return;
    if (!answered || text.empty()) {
      finished = true;
    } else {
      int columns[2] = {0, 0};
      float z = -1.0f;
      // Column numbers are typed from 1 and stored from 0. With 3 columns, "1,2" stores {0, 1,
      // -1}, "1,2,3" stores {0, 1, 3}, and "1,4" is refused.
      const int n = scan_numbers(text, "d,d,f", &z, columns);
      const int count = doc.column_count;
      const bool columns_ok = n >= 2 && columns[0] >= 1 && columns[0] <= count && columns[1] >= 1 &&
                              columns[1] <= count;
      // A z in 1..count or at most 0 is accepted, so 0.5 is rejected. When z is omitted, -1 is
      // stored.
      const bool z_ok = n < 3 || (z >= 1.0f && z <= static_cast<float>(count)) || z <= 0;
      if (columns_ok && z_ok) {
        if (n < 3) z = -1.0f;
        try {
          doc.xy_pairs.push_back(XYPair{columns[0] - 1, columns[1] - 1, z});
        } catch (const std::bad_alloc&) {
          out_of_memory();
        }
      } else {
        bad_value_message(canvas);
      }
    }
    // Without data columns no pair can ever be valid: finishing must still end it.
    if (finished && (!doc.xy_pairs.empty() || doc.column_count < 1)) return;
  }
}

void rescale_command(Canvas& canvas, Chart& chart) {
  ChartDocument& doc = chart.doc;
  float x[3], y[3];
  bool cancelled = false;
  // Both ranges are read before anything is stored, so a cancelled or invalid answer leaves every
  // bound unchanged.
  if (!read_range(canvas, "Enter min x,max x,x increment:", doc.MINX, doc.MAXX, doc.XINC, x,
                  cancelled)) {
    if (!cancelled) bad_value_message(canvas);
    return;
  }
  if (!read_range(canvas, "Enter min y,max y,y increment:", doc.MINY, doc.MAXY, doc.YINC, y,
                  cancelled)) {
    if (!cancelled) bad_value_message(canvas);
    return;
  }
  doc.MINX = x[0];
  doc.MINY = y[0];
  doc.MAXX = x[1];
  doc.MAXY = y[1];
  // The scale factors are recomputed after the new bounds are stored and before the increments are
  // updated.
  compute_scale_factors(chart);
  doc.XINC = x[2];
  doc.YINC = y[2];
}
