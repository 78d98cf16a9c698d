// Fuzz target: a chart description read, completed and drawn as at start-up, then
// drawn again in every chart type, flat and 3-D, on the RAM device. A fatal message
// (an error in the file) is a normal end; a crash, a hang or a sanitizer report is not.
#include <cstddef>
#include <cstdint>
#include <new>

#include "document/document.h"
#include "draw/redraw.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_process_setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ChartSession session;
  try {
    fuzz_start_display(session);
    fuzz_read_chart(session, data, size, "GRAPH.ME");
    for (int threed = 0; threed <= 1; ++threed) {
      for (ChartType type : {ChartType::bar, ChartType::scatter, ChartType::line}) {
        session.chart.doc.chart_type = type;
        session.chart.doc.THREED = threed;
        redraw_chart(session.chart, session.screen);
      }
    }
  } catch (const std::bad_alloc&) {
    // The program reports "Out of memory" here.
  } catch (const FuzzExit&) {
    // The program ended itself (an error in the file): what the user would see.
  }
  fuzz_reset();
  return 0;
}
