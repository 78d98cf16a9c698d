// Fuzz target: whatever chart description reads and completes without error reads
// back, once saved, as the same document (values, formulas as typed, markers, titles,
// the ranges and increments completion worked out). An error in the input is a
// normal end; a difference, a crash or a saved chart that does not reopen is not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "document/document.h"
#include "document/round_trip.h"
#include "fuzz_support.h"
#include "shell/startup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_process_setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz_folder() + "/round_trip.txt";
  std::string difference;
  bool read_first = false;
  ChartSession session;
  const CompleteChart complete = [&session](ChartDocument& doc, const RememberedRanges& file) {
    complete_document(session, doc, file);
  };
  try {
    // The first reading may end in an error (the input's fault); the second one may
    // not: a saved file that does not reopen is a fault of the writer.
    fuzz_start_display(session);
    difference = round_trip_difference(text, path, complete, &read_first);
  } catch (const std::bad_alloc&) {
  } catch (const FuzzExit&) {
    if (read_first) {
      std::fprintf(stderr, "the saved chart did not read back\n");
      std::abort();
    }
  }
  if (!difference.empty()) {
    std::fprintf(stderr, "read, save, read differs in:\n%s", difference.c_str());
    std::abort();
  }
  fuzz_reset();
  return 0;
}
