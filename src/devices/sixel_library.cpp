// libsixel, opened when the terminal display first shows a sixel picture rather than
// when the program starts, so that no other run loads it. The few functions used are
// declared here with the library's own types reduced to what the calls need.
#include "devices/sixel_library.h"

#include "devices/shared_library.h"

namespace {

void* sixel_library() {
  static void* const library = open_shared_library({"libsixel.so.1", "libsixel.so"});
  return library;
}

template <typename F>
F find(const char* name) {
  return shared_library_function<F>(sixel_library(), name);
}

}  // namespace

const SixelLibrary* sixel_functions() {
  static const SixelLibrary functions = [] {
    SixelLibrary f;
    f.output_new = find<decltype(f.output_new)>("sixel_output_new");
    f.output_unref = find<decltype(f.output_unref)>("sixel_output_unref");
    f.output_set_encode_policy =
        find<decltype(f.output_set_encode_policy)>("sixel_output_set_encode_policy");
    f.dither_new = find<decltype(f.dither_new)>("sixel_dither_new");
    f.dither_unref = find<decltype(f.dither_unref)>("sixel_dither_unref");
    f.dither_set_palette = find<decltype(f.dither_set_palette)>("sixel_dither_set_palette");
    f.dither_set_pixelformat =
        find<decltype(f.dither_set_pixelformat)>("sixel_dither_set_pixelformat");
    f.encode = find<decltype(f.encode)>("sixel_encode");
    return f;
  }();
  const SixelLibrary& f = functions;
  const bool complete = f.output_new && f.output_unref && f.output_set_encode_policy &&
                        f.dither_new && f.dither_unref && f.dither_set_palette &&
                        f.dither_set_pixelformat && f.encode;
  return complete ? &functions : nullptr;
}
