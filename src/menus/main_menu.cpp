/*
 * Carries out the command keys of an interactive run on one chart. MainMenu::loop reads input
 * events, hands readable descriptors to the handler, folds each key to upper case and either
 * changes the chart type, a switch or the data layout at once or picks a sub-menu method. It runs
 * that sub-menu with the main menu hidden if it was shown, then shows it again. The sub-menus edit
 * the ChartDocument through the references MainMenu holds and rebuild the key text or series and
 * redraw the chart only when they close. Every loop checks for the end of input and returns at
 * once, so the end reaches the main loop.
 */
#include "menus/main_menu.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "devices/picture_file.h"
#include "document/document.h"
#include "document/writer.h"
#include "draw/key.h"
#include "draw/picture_source.h"
#include "draw/redraw.h"
#include "layout/chart.h"
#include "menus/editors.h"
#include "platform/input.h"
#include "screen/line_editor.h"
#include "screen/menu_record.h"

namespace {

// The action key of a toggle sub-menu that has none.
constexpr char NO_ACTION_KEY = '\0';

// Folds only ASCII lower-case letters, so 'a' (97) becomes 'A' (65); digits such as '3' and every
// other code pass through unchanged.
int upper_case(int key) {
  return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key;
}

// Any nonzero value counts as on: a switch holding 2 becomes 0, and 0 becomes 1.
void toggle(int& value) {
  value = value == 0 ? 1 : 0;
}

// Asks for a whole number in [low, high] until one is typed; a cancelled prompt reads
// its text again, so the only way out is a valid number.
void ask_number(Canvas& canvas, const char* prompt, int& field, int low, int high) {
  // Sixteen bytes hold any int in decimal: "-2147483648" is 11 characters plus the terminator.
  char initial[16];
  std::snprintf(initial, sizeof initial, "%d", field);
  std::string text = initial;
  for (;;) {
    line_editor(canvas, prompt, text, 3);
    // At the end of input the line editor returns at once, so without this check the loop would
    // never end.
    if (program_input().ended()) return;
    int value = 0;
    // Text that does not start with a number, such as "x5", reads no number and only brings the
    // message; the typed text is kept, so the prompt offers it again.
    if (scan_numbers(text, "d", nullptr, &value) == 1) {
      field = value;
      if (value >= low && value <= high) return;
    }
    bad_value_message(canvas);
  }
}

// The message box of a failed save, with the system's reason as batch runs give it
// (errno is the writer's).
void save_failed(Canvas& canvas, const std::string& name) {
  // errno is taken before the message string is built, since building it may allocate and change
  // errno.
  const int reason = errno;
  message_box(canvas, "Error writing " + name + ": " + std::strerror(reason));
}

// The main menu and its sub-menus, working on one chart shown on one screen.
class MainMenu {
 public:
  // Only references are kept, so the chart, the screen and the handler must outlive the menu.
  MainMenu(Chart& chart, Screen& screen, const ReadableHandler& on_readable)
      : chart(chart),
        screen(screen),
        canvas(screen.canvas),
        doc(chart.doc),
        on_readable(on_readable) {}

  void loop();

 private:
  // A toggle sub-menu: number keys 1.. flip the listed switches and repaint the menu at
  // once; `action_key` (if any) hides the menu, runs `action` and shows it again. Enter
  // closes the menu and redraws the chart; every other key is ignored. At the end of
  // input it returns at once (so does every menu), leaving the end to the main loop.
  template <size_t N, typename Action>
  void toggle_menu(MenuIndex index, int* const (&switches)[N], char action_key, Action action) {
    MenuRecord& menu = screen.menu_table[index];
    show_menu(canvas, menu);
    for (;;) {
      const Key key = program_input().next_key();
      if (key.ends_input()) return;
      if (key.is_enter()) break;
      const int code = key.code();
      // N comes from the array size: with the six axes switches, keys '1' to '6' flip them and '7'
      // stays free as the rescale action key.
      if (code >= '1' && code < '1' + static_cast<int>(N)) {
        toggle(*switches[code - '1']);
        // Only the menu is repainted; the chart is redrawn once, when Enter closes the menu.
        menu.draw(canvas, menu);
      } else if (action_key != NO_ACTION_KEY && key.is(action_key)) {
        hide_menu(canvas, menu);
        action();
        // The action may reach the end of input; returning here leaves the menu hidden and skips
        // the redraw.
        if (program_input().ended()) return;
        show_menu(canvas, menu);
      }
    }
    hide_menu(canvas, menu);
    redraw_chart(chart, screen);
  }

  void axes_menu() {
    int* const switches[] = {&doc.XAXIS,  &doc.YAXIS,  &doc.XTICKS,
                             &doc.YTICKS, &doc.XSCALE, &doc.YSCALE};
    toggle_menu(MenuIndex::axes, switches, '7', [this] { rescale_command(canvas, chart); });
  }

  void titles_menu() {
    int* const switches[] = {&doc.MAINXTITLE, &doc.YTITLE, &doc.XTITLES, &doc.MAINTITLE,
                             &doc.FLOATTITLES};
    toggle_menu(MenuIndex::titles, switches, '6', [this] {
      // The title editor only edits the document, so the key text is rebuilt from the new titles
      // before the menu is shown again.
      title_editor(doc, screen);
      build_key_text(chart, screen);
    });
  }

  void regression_menu() {
    int* const switches[] = {&doc.YONX, &doc.XONY, &doc.MEAN};
    // With no action key, only '1' to '3' and Enter do anything.
    toggle_menu(MenuIndex::regression, switches, NO_ACTION_KEY, [] {});
  }

  void key_menu() {
    MenuRecord& menu = screen.menu_table[MenuIndex::key];
    show_menu(canvas, menu);
    for (;;) {
      const Key key = program_input().next_key();
      if (key.ends_input()) return;
      if (key.is_enter()) break;
      if (key.is('1')) {
        toggle(doc.KEY);
        menu.draw(canvas, menu);
      } else if (key.is('2')) {
        // ask_number returns only with a number in range or at the end of input, so the check
        // below covers both prompts.
        ask_number(canvas, "Enter new position (1-5)", doc.KEYPOS, 1, 5);
      } else if (key.is('3')) {
        ask_number(canvas, "Enter new shading (1-10, or 0 for all different)", doc.SHADE, 0, 10);
      }
      if (program_input().ended()) return;
    }
    hide_menu(canvas, menu);
    // The key text is rebuilt on close, since the switch, position or shading may have changed.
    build_key_text(chart, screen);
    redraw_chart(chart, screen);
  }

  void data_layout_menu() {
    MenuRecord& menu = screen.menu_table[MenuIndex::data_layout];
    show_menu(canvas, menu);
    for (;;) {
      const Key key = program_input().next_key();
      if (key.ends_input()) return;
      const int code = key.code();
      // Keys '1' to '4' set the layouts in enum order 0 to 3. There is no Enter or Escape here:
      // the menu closes only once a layout is chosen or input ends.
      if (code >= '1' && code <= '4') {
        doc.data_layout = static_cast<DataLayout>(code - '1');
        break;
      }
      if (key.is('5')) {
        // The layout is set to xy before the pair entry, so it stays xy even when the entry ends
        // the input.
        doc.data_layout = DataLayout::xy;
        hide_menu(canvas, menu);
        xy_pair_entry(canvas, doc);
        if (program_input().ended()) return;
        show_menu(canvas, menu);
        break;
      }
    }
    hide_menu(canvas, menu);
    // A new layout changes how the table is read into series, so the series and the key are
    // rebuilt before the redraw.
    rebuild_series_and_key(chart, screen);
    redraw_chart(chart, screen);
  }

  void files_menu() {
    MenuRecord& menu = screen.menu_table[MenuIndex::files];
    show_menu(canvas, menu);
    for (;;) {
      const Key key = program_input().next_key();
      if (key.ends_input()) return;
      if (key.is_escape() || key.is_enter()) break;
      if (key.is('1')) {
        std::string name;
        // A cancelled name leaves the menu shown and goes back to reading keys.
        if (!file_name_editor(canvas, "Enter MSP file name:", name)) continue;
        // Neither menu may be in the saved picture.
        hide_menu(canvas, menu);
        const PictureSource source = chart_picture_source(chart, screen);
        if (!write_picture(name.c_str(), nullptr, &source)) save_failed(canvas, name);
        show_menu(canvas, menu);
      } else if (key.is('2')) {
        // The text save offers the name of the file the chart was read from.
        std::string name = doc.input_file_name;
        if (!file_name_editor(canvas, "Enter text file name:", name)) continue;
        if (!write_chart_description(doc, name.c_str())) save_failed(canvas, name);
      }
    }
    hide_menu(canvas, menu);
    redraw_chart(chart, screen);
  }

  void exchange() {
    switch (doc.data_layout) {
      case DataLayout::grc:
        doc.data_layout = DataLayout::gcr;
        break;
      case DataLayout::gcr:
        doc.data_layout = DataLayout::grc;
        break;
      case DataLayout::gr:
        doc.data_layout = DataLayout::gc;
        break;
      case DataLayout::gc:
        doc.data_layout = DataLayout::gr;
        break;
      case DataLayout::xy:
        // For XY pairs the layout stays the same and the axes are exchanged by swapping the two
        // columns of each pair.
        for (XYPair& pair : doc.xy_pairs) std::swap(pair.x_column, pair.y_column);
        break;
      default:
        break;
    }
  }

  Chart& chart;
  Screen& screen;
  Canvas& canvas;
  ChartDocument& doc;
  const ReadableHandler& on_readable;
};

void MainMenu::loop() {
  MenuRecord& main_menu = screen.menu_table[MenuIndex::main];
  for (;;) {
    const InputEvent event = program_input().next_event();
    if (event.kind == InputEvent::Kind::readable) {
      // Readable descriptors are handled only here, between commands; with no handler the event is
      // dropped.
      if (on_readable) on_readable(event.descriptor);
      continue;
    }
    // Taken before the key is handled, so M flips from this state and a sub-menu brings the main
    // menu back only if it was shown before.
    const bool was_shown = main_menu.shown == 1;
    const Key& read = event.key;
    if (read.ends_input()) return;  // as if Q had been pressed
    const int key = upper_case(read.code());
    // The switch only picks the method, so hiding and showing the main menu around any sub-menu
    // happens in one place below.
    void (MainMenu::*sub_menu)() = nullptr;
    switch (key) {
      case 'A':
        sub_menu = &MainMenu::axes_menu;
        break;
      case 'T':
        sub_menu = &MainMenu::titles_menu;
        break;
      case 'R':
        sub_menu = &MainMenu::regression_menu;
        break;
      case 'D':
        sub_menu = &MainMenu::data_layout_menu;
        break;
      case 'K':
        sub_menu = &MainMenu::key_menu;
        break;
      case 'F':
        sub_menu = &MainMenu::files_menu;
        break;
      case 'V':
      case 'S':
      case 'L':
        doc.chart_type = key == 'V'   ? ChartType::bar
                         : key == 'S' ? ChartType::scatter
                                      : ChartType::line;
        redraw_chart(chart, screen);
        break;
      case '3':
        toggle(doc.THREED);
        redraw_chart(chart, screen);
        break;
      case 'X':
        exchange();
        rebuild_series_and_key(chart, screen);
        redraw_chart(chart, screen);
        break;
      case 'M':
        if (was_shown)
          hide_menu(canvas, main_menu);
        else
          show_menu(canvas, main_menu);
        break;
      case 'Q':
        return;
      default:
        break;
    }
    if (sub_menu) {
      if (was_shown) hide_menu(canvas, main_menu);
      (this->*sub_menu)();
      if (was_shown) show_menu(canvas, main_menu);
    }
  }
}

}  // namespace

void main_menu_loop(Chart& chart, Screen& screen, const ReadableHandler& on_readable) {
  MainMenu(chart, screen, on_readable).loop();
}
