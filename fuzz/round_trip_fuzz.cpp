// Fuzz target: whatever chart description reads without error reads back, once
// saved, as the same document (values, formulas as typed, markers, titles, ranges).
// An error in the input is a normal end; a difference, a crash or a failed second
// reading is not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "document/document.h"
#include "document/round_trip.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_process_setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz_folder() + "/round_trip.txt";
  std::string difference;
  bool read_first = false;
  try {
    // The first reading may end in an error (the input's fault); only then may the
    // second one: a saved file that does not read back is a fault of the writer.
    difference = round_trip_difference(text, path, 0.5f, &read_first);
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
