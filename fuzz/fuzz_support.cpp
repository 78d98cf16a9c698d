#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "devices/graphics.h"
#include "document/document.h"
#include "document/reader.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "shell/startup.h"

namespace {

std::string folder;

void throw_on_exit(int status) {
  throw FuzzExit{status};
}

void redirect(int fd, const char* path, int flags) {
  int null_fd = open(path, flags);
  if (null_fd < 0) std::abort();
  dup2(null_fd, fd);
  close(null_fd);
}

// The folder goes with the process that made it (libFuzzer ends through exit).
void remove_folder() {
  if (folder.empty()) return;
  fuzz_clean_folder();
  rmdir(folder.c_str());
}

}  // namespace

void fuzz_process_setup() {
  set_exit_hook(throw_on_exit);
  setenv("FG_DISPLAY", "RAM", 1);
  // The keyboard is at its end at once: a run that runs out of script keys ends as
  // if Quit was chosen instead of waiting for a person.
  redirect(0, "/dev/null", O_RDONLY);
  if (!std::getenv("ZEMBRA_FUZZ_VERBOSE")) redirect(1, "/dev/null", O_WRONLY);
  // Files saved by a run (menus, writer) land in a folder of our own.
  char name[] = "/tmp/zembra-fuzz-XXXXXX";
  if (!mkdtemp(name)) std::abort();
  folder = name;
  std::atexit(remove_folder);
}

FolderScope::FolderScope() {
  char here[4096];
  if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0) std::abort();
  previous_ = here;
}

FolderScope::~FolderScope() {
  if (chdir(previous_.c_str()) != 0) std::abort();
}

const std::string& fuzz_folder() {
  return folder;
}

void fuzz_start_display(ChartSession& session) {
  if (!start_chart_surface(session, SurfaceDevice::ram)) std::abort();
}

void fuzz_read_chart(ChartSession& session, const uint8_t* data, size_t size, const char* name) {
  // fmemopen refuses an empty buffer; one more byte that is never read keeps it valid.
  std::vector<char> copy(data, data + size);
  copy.push_back('\0');
  FILE* in = size ? fmemopen(copy.data(), size, "r") : std::fopen("/dev/null", "r");
  if (!in) std::abort();
  try {
    RememberedRanges ranges;
    session.chart.doc = read_chart_description(in, name, ranges);
    session.chart.doc.input_file_name = name;
    complete_chart(session, ranges);
  } catch (...) {
    std::fclose(in);
    throw;
  }
  std::fclose(in);
}

void fuzz_reset() {
  program_input().reset();
  fg_shutdown();
  error_context.clear();
  set_batch_run(false);
}

void fuzz_clean_folder() {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string n = entry->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(dir);
  for (const std::string& n : names) unlink((folder + "/" + n).c_str());
}
