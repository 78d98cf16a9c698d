// Shared set-up of the whole-program fuzz targets: program exits become an exception
// caught by the target, keyboard input is always at its end, and every program-wide
// record goes back to its start state between inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/startup.h"

// Thrown by the exit hook in place of ending the process.
struct FuzzExit {
  int status;
};

// Once per process: exit hook, FG_DISPLAY=RAM, standard input at end of file and
// standard output discarded (fatal messages are expected; ZEMBRA_FUZZ_VERBOSE keeps
// them), a private working folder.
void fuzz_process_setup();

// Makes the private folder the working folder while it lives, so that files a run
// saves under relative names land there (give the fuzzer absolute artifact paths).
class FolderScope {
 public:
  FolderScope();
  ~FolderScope();
  FolderScope(const FolderScope&) = delete;
  FolderScope& operator=(const FolderScope&) = delete;

 private:
  std::string previous_;
};

// The start-up path of a run without its command line: RAM device, plot boxes, menu
// records of `session`. Call inside the try block: failures exit.
void fuzz_start_display(ChartSession& session);

// Reads `text` as a chart description named `name` into the session's chart,
// completes and draws it.
void fuzz_read_chart(ChartSession& session, const uint8_t* data, size_t size, const char* name);

// Back to the start state of the process: keys, device, error context. (The chart and
// screen are the caller's session, made afresh for every input.)
void fuzz_reset();

// Removes every file the run left in the working folder.
void fuzz_clean_folder();

// The private working folder (absolute path, ends without a slash).
const std::string& fuzz_folder();
