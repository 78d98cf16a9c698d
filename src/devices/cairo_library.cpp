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
  bool complete = true;
#define ZEMBRA_CAIRO_CHECK(name) complete = complete && functions.name != nullptr;
  ZEMBRA_CAIRO_FUNCTIONS(ZEMBRA_CAIRO_CHECK)
#undef ZEMBRA_CAIRO_CHECK
  return complete ? &functions : nullptr;
}

#endif
