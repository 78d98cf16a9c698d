/*
 * Queues standard-error messages in one process-wide list while held, then writes them all in
 * arrival order on release, flushing so none stay buffered.
 */
#include "platform/held_messages.h"

#include <cstdio>
#include <vector>

namespace {

bool holding = false;
std::vector<std::string> held;

}  // namespace

void print_message(const std::string& text) {
  if (holding) {
    held.push_back(text);
    return;
  }
  std::fputs(text.c_str(), stderr);
}

void hold_messages() {
  holding = true;
}

void release_held_messages() {
  holding = false;
  for (const std::string& text : held) std::fputs(text.c_str(), stderr);
  held.clear();
  std::fflush(stderr);
}
