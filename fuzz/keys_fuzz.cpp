// Fuzz target: a keystroke script driving the menus of an interactive run over a small
// chart. The first byte chooses one of the charts below; the rest is the script. When
// the script runs out, the keyboard is at its end and the run ends as Quit would.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "fuzz_support.h"
#include "menus/main_menu.h"
#include "platform/input.h"
#include "screen/menu_record.h"

namespace {

// Small charts covering the layouts, the three chart types and the title kinds.
const char* const CHARTS[] = {
    "PARMS:V\nTITLE:Sales by region\nTITLE:1990\nTITLEC:Quarter\nTITLEV:Units\n"
    "TITLEG:Region\nTITLEG:North\nTITLEG:South\nTITLEG:West\n"
    "10,12,7:Q1\n11,OMIT,9:Q2\n14,13,:Q3\n9,15,12:Q4\nTITLEF:0.5,0.6,0,Peak\nKEY:ON\n",
    "PARMS:S\nTITLE:Scatter\nDATATYPE:XY 1,2\nDATATYPE:XY 1,3,2\nTITLEG:Points\n"
    "TITLEG:x\nTITLEG:y\nTITLEG:z\n1,2,3\n2,4,1\n3,5,7\n4,4,2\n5,8,6\nYONX:ON\nMEAN:ON\n",
    "PARMS:L\nTITLE:Lines\nDATATYPE:GC\nTITLEG:Months\nTITLEG:A\nTITLEG:B\n"
    "1,2:Jan\n3,1:Feb\n2,5:Mar\nTHREED:ON\nSHADE:4\n",
};
constexpr size_t CHART_COUNT = sizeof(CHARTS) / sizeof(CHARTS[0]);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_process_setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string chart = CHARTS[data[0] % CHART_COUNT];
  // Names typed in the script are file names the files menu writes: keep them inside
  // the working folder.
  std::string script(reinterpret_cast<const char*>(data + 1), size - 1);
  for (char& c : script)
    if (c == '/') c = '_';
  const std::string script_name = fuzz_folder() + "/keys.script";
  FILE* f = std::fopen(script_name.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(script.data(), 1, script.size(), f);
  std::fclose(f);

  FolderScope in_folder;
  {
    ChartSession session;
    try {
      if (!program_input().open_script(script_name.c_str())) __builtin_trap();
      unlink(script_name.c_str());  // the open script stays readable
      fuzz_start_display(session);
      fuzz_read_chart(session, reinterpret_cast<const uint8_t*>(chart.data()), chart.size(),
                      "CHART.TXT");
      show_menu(session.screen.canvas, session.screen.menu_table[MenuIndex::main]);
      main_menu_loop(session.chart, session.screen);
    } catch (const std::bad_alloc&) {
      // The program reports "Out of memory" here.
    } catch (const FuzzExit&) {
      // Quit, the end of the keys, or an error the program reports.
    }
  }
  fuzz_reset();
  fuzz_clean_folder();
  return 0;
}
