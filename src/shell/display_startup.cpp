#include "shell/display_startup.h"

#include <signal.h>
#include <strings.h>

#include <cstdlib>

#include "devices/graphics.h"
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

void display_startup() {
  if (selects_ram_device(std::getenv("FG_DISPLAY"))) {
    if (!start_chart_surface(SurfaceDevice::ram))
      fatal_error("RAM initialisation failed -\nprobably out of memory\n\n");
  } else if (!start_chart_surface(SurfaceDevice::display)) {
    fatal_error(DISPLAY_HELP_TEXT);
  }

  struct sigaction action = {};
  action.sa_handler = on_break;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}
