// Libraries a device opens only when it is first used (SDL for the window, libsixel for
// the terminal, libX11 beside SDL), so that a run which never shows that device never
// loads them.
#pragma once

#include <dlfcn.h>

#include <initializer_list>

// The first of `names` that opens (symbols bound at once, kept local), or null when
// none does.
inline void* open_shared_library(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return nullptr;
}

// The function `name` of type F in `library`, or null when the library or the function
// is not there.
template <typename F>
F shared_library_function(void* library, const char* name) {
  return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
}
