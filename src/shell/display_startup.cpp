#include "shell/display_startup.h"

#include <signal.h>
#include <strings.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices/graphics.h"
#include "devices/display_modes.h"
#include "devices/terminal_device.h"
#include "platform/errors.h"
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

namespace {

// The break key ends the program as before, with the terminal given back first. The
// device's memory and window go with the process; freeing them here would not be
// safe inside a signal handler.
void on_break(int signal_number) {
  keyboard_restore();
  fg_display = 0;
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

bool selects_ram_device(const char* value) {
  return value && (strcasecmp(value, "FG_RAM") == 0 || strcasecmp(value, "RAM") == 0);
}

bool selects_terminal_display(const char* value, DisplayMode& mode, bool& valid) {
  valid = false;
  if (!value || strncasecmp(value, "TERM", 4) != 0) return false;
  mode = {"TERM", 720, 348, 9, 14, FG_TERMINAL_IDENTIFICATION};
  if (value[4] == '\0') {
    valid = true;
    return true;
  }
  if (value[4] != ':') return false;
  const char* rest = value + 5;
  if (const DisplayMode* named = find_display_mode(rest)) {
    mode = *named;
    valid = true;
    return true;
  }
  int width = 0, height = 0, end = 0;
  if (std::sscanf(rest, "%5d%*[xX]%5d%n", &width, &height, &end) == 2 &&
      rest[end] == '\0' && std::strspn(rest, "0123456789xX") == std::strlen(rest) &&
      width >= 16 && width <= 4096 && height >= 16 && height <= 4096) {
    mode.width = width;
    mode.height = height;
    valid = true;
  }
  return true;
}

void display_startup(bool interactive) {
  const char* requested = std::getenv("FG_DISPLAY");
  DisplayMode terminal_mode{};
  bool terminal_valid = false;
  auto start_terminal = [&] {
    return terminal_valid &&
           terminal_device_start(terminal_mode, terminal_mode.identification) != 0 &&
           start_chart_surface(SurfaceDevice::installed);
  };
  if (selects_ram_device(requested)) {
    if (!start_chart_surface(SurfaceDevice::ram))
      fatal_error("RAM initialisation failed -\nprobably out of memory\n\n");
  } else if (selects_terminal_display(requested, terminal_mode, terminal_valid)) {
    if (!start_terminal()) fatal_error(DISPLAY_HELP_TEXT);
  } else if (!start_chart_surface(SurfaceDevice::display)) {
    // No window: a terminal at both ends of an interactive run shows the chart.
    selects_terminal_display("TERM", terminal_mode, terminal_valid);
    if (requested || !interactive || !isatty(0) || !isatty(1) || !start_terminal())
      fatal_error(DISPLAY_HELP_TEXT);
  }

  struct sigaction action = {};
  action.sa_handler = on_break;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}
