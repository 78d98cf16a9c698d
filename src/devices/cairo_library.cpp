/*
 * Loads cairo when it is first asked for and hands out its functions; release_cairo_caches asks
 * cairo, then fontconfig, to drop the data they keep.
 */
#include "devices/cairo_library.h"

#if ZEMBRA_HAVE_CAIRO

#include "devices/shared_library.h"

const CairoLibrary* cairo_functions() {
  static void* const library = open_shared_library({"libcairo.so.2", "libcairo.so"});
  static const CairoLibrary functions = [] {
    CairoLibrary f;
#define ZEMBRA_CAIRO_FIND(name) f.name = shared_library_function<decltype(&::name)>(library, #name);
    ZEMBRA_CAIRO_FUNCTIONS(ZEMBRA_CAIRO_FIND)
#undef ZEMBRA_CAIRO_FIND
    return f;
  }();
  // The table is filled only once, but this check runs on each call: if any one function was not
  // found, every call returns null.
  bool complete = true;
#define ZEMBRA_CAIRO_CHECK(name) complete = complete && functions.name != nullptr;
  ZEMBRA_CAIRO_FUNCTIONS(ZEMBRA_CAIRO_CHECK)
#undef ZEMBRA_CAIRO_CHECK
  return complete ? &functions : nullptr;
}

void release_cairo_caches() {
  static void* const cairo = open_shared_library({"libcairo.so.2", "libcairo.so"});
  static const auto reset =
      shared_library_function<void (*)()>(cairo, "cairo_debug_reset_static_data");
  // fontconfig as cairo loaded it (not opened again when it is not loaded).
  static void* const fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
  static const auto finish = shared_library_function<void (*)()>(fontconfig, "FcFini");
  if (reset) reset();
  // fontconfig is finished only after cairo's own reset has run.
  if (reset && finish) finish();
}

#endif
