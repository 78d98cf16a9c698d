#include "platform/caught_errors.h"

#include <new>

#include "platform/errors.h"

namespace {

int catch_depth = 0;

// Carries a fatal error from where it was reported up to catch_fatal_errors; never
// seen outside this file.
struct CaughtError {
  FatalError error;
};

}  // namespace

bool catching_fatal_errors() {
  return catch_depth > 0;
}

void throw_caught_error(const std::string& message) {
  throw CaughtError{FatalError{message, error_context}};
}

std::optional<FatalError> catch_fatal_errors(const std::function<void()>& work) {
  struct Depth {
    Depth() { ++catch_depth; }
    ~Depth() { --catch_depth; }
  };
  std::optional<FatalError> failure;
  try {
    Depth depth;
    work();
  } catch (CaughtError& caught) {
    failure = std::move(caught.error);
  } catch (const std::bad_alloc&) {
    failure = FatalError{"Out of memory (malloc failed)", error_context};
  }
  error_context.clear();
  return failure;
}
