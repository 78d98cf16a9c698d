#include "shell/display_startup.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "devices/display_modes.h"
#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "devices/terminal_device.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/keyboard.h"
#include "shell/startup.h"

const char* const DISPLAY_HELP_TEXT =
    "Unable to initialize graphics display device.\n"
    "ZEMBRA requires a CGA, EGA, VGA, TOSHIBA or Hercules graphics board.\n"
    "If this program was unable to properly sense the correct graphics board\n"
    "automatically type \"SET FG_DISPLAY=XXXX\" at the DOS prompt where XXXX is one\n"
    "of the following:\n"
    "\tCGAHIRES\t\tCGAMEDRES\n"
    "\tEGAECD\t\t\tEGACOLOR\n"
    "\tEGALOWRES\t\tEVGAHIRES\n"
    "\tHERC\t\t\tORCHIDPROHIRES\n"
    "\tPARADISEHIRES\t\tTRIDENTHIRES\n"
    "\tVGA11\t\t\tVGA12\n"
    "\tVGA13\t\t\tVEGAVGAHIRES\n"
    "\tVESA{0|1|2|3|5|7}\tVESA6A\n"
    "\tTOSHIBA\n"
    "\tDFIHIRES\n"
    "\n"
    "Where:\tEGAECD means the EGA card with an enhanced color display.\n"
    "\tEGACOLOR means the EGA card with a color display.\n"
    "\tVEGAVGAHIRES means Video 7 Vega VGA card in 800 x 600 mode.\n"
    "\tVGA11 means the VGA card is to be run in mode 11 (hex).\n"
    "\tVGA12 means the VGA card is to be run in mode 12 (hex).\n"
    "etc...\n"
    "Alternatively use \"SET FG_DISPLAY=RAM\" for \"invisible\" graphs in memory.\n"
    "See the KORVAL/ZEMBRA documentation for further details.";

bool selects_ram_device(const char* value) {
  return value && (strcasecmp(value, "FG_RAM") == 0 || strcasecmp(value, "RAM") == 0);
}

namespace {

const char* const RAM_FAILED = "RAM initialisation failed -\nprobably out of memory\n\n";

// Character cell of fg_ram, at whatever size it is started.
constexpr int RAM_CELL_WIDTH = 9, RAM_CELL_HEIGHT = 14;

// A whole number from `min` to `max` at *p, written with digits only; advances p.
bool read_dimension(const char*& p, int min, int max, int& value) {
  long long v = 0;
  const char* start = p;
  while (*p >= '0' && *p <= '9' && p - start < 6) v = v * 10 + (*p++ - '0');
  value = static_cast<int>(v);
  return p > start && v >= min && v <= max;
}

// What RAM: and TERM: take as a size, said when they get another.
const char* const SIZE_RANGE = "WIDTHxHEIGHT, from 320x200 to 4096x4096";

// The size "WIDTHxHEIGHT" at `text` (what follows "RAM:" or "TERM:"); false for
// another form or a size outside 320 x 200 to 4096 x 4096.
bool surface_size(const char* text, int& width, int& height) {
  const char* p = text;
  if (!read_dimension(p, 320, 4096, width) || (*p != 'x' && *p != 'X')) return false;
  ++p;
  return read_dimension(p, 200, 4096, height) && *p == '\0';
}

void start_ram(ChartSession& session, int width, int height, int cell_width, int cell_height) {
  if (fg_ram_start_sized(width, height, cell_width, cell_height) == 0 ||
      !start_chart_surface(session, SurfaceDevice::installed)) {
    fatal_error(RAM_FAILED);
  }
}

}  // namespace

bool selects_terminal_display(const char* value, DisplayMode& mode, bool& valid) {
  valid = false;
  if (!value || strncasecmp(value, "TERM", 4) != 0) return false;
  mode = {"TERM", 720, 348, RAM_CELL_WIDTH, RAM_CELL_HEIGHT, FG_TERMINAL_IDENTIFICATION};
  if (value[4] == '\0') {
    valid = true;
    return true;
  }
  if (value[4] != ':') return false;
  if (const DisplayMode* named = find_display_mode(value + 5)) {
    mode = *named;
    valid = true;
  } else if (surface_size(value + 5, mode.width, mode.height)) {
    valid = true;
  }
  return true;
}

void display_startup(ChartSession& session, RunKind kind) {
  const char* value = std::getenv("FG_DISPLAY");
  const bool batch = kind == RunKind::batch;
  DisplayMode terminal{};
  bool terminal_valid = false;
  auto start_terminal = [&] {
    return terminal_valid &&
           terminal_device_start(terminal, terminal.identification, program_input().keyboard()) !=
               0 &&
           start_chart_surface(session, SurfaceDevice::installed);
  };
  if (selects_ram_device(value) || (batch && (!value || !*value))) {
    // A batch run draws in memory unless told otherwise, whatever DISPLAY says.
    if (!start_chart_surface(session, SurfaceDevice::ram)) fatal_error(RAM_FAILED);
  } else if (value && strncasecmp(value, "RAM:", 4) == 0) {
    int width = 0, height = 0;
    if (!surface_size(value + 4, width, height)) {
      fatal_error(std::string("FG_DISPLAY=") + value + ": the size must be " + SIZE_RANGE + "\n" +
                  DISPLAY_HELP_TEXT);
    }
    start_ram(session, width, height, RAM_CELL_WIDTH, RAM_CELL_HEIGHT);
  } else if (selects_terminal_display(value, terminal, terminal_valid)) {
    if (!terminal_valid) {
      fatal_error(std::string("FG_DISPLAY=") + value + ": give a display mode name or " +
                  SIZE_RANGE + "\n" + DISPLAY_HELP_TEXT);
    }
    // A batch run shows nothing: it draws in memory at the terminal display's size.
    if (batch) {
      start_ram(session, terminal.width, terminal.height, terminal.cell_width,
                terminal.cell_height);
    } else if (!start_terminal()) {
      fatal_error(DISPLAY_HELP_TEXT);
    }
  } else if (!start_chart_surface(session, SurfaceDevice::display)) {
    // A batch run asked for a display mode that no window can show: the picture is
    // drawn in memory at that mode's size and character cell.
    const DisplayMode* mode = batch ? find_display_mode(value) : nullptr;
    if (mode) {
      start_ram(session, mode->width, mode->height, mode->cell_width, mode->cell_height);
    } else {
      // No window: a terminal at both ends of an interactive run shows the chart.
      selects_terminal_display("TERM", terminal, terminal_valid);
      if (batch || (value && *value) || !Keyboard::is_terminal() || !isatty(1) || !start_terminal())
        fatal_error(DISPLAY_HELP_TEXT);
    }
  }

  // The device's own keys (and its showing itself before every wait for a key) join
  // the program's input below the keystroke script.
  program_input().plug_device_keys(
      session.screen.canvas.device() ? session.screen.canvas.device()->key_source() : nullptr);
}
