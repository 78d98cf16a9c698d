#include "devices/sdl_library.h"

#if ZEMBRA_HAVE_SDL2
#include <dlfcn.h>

#include <initializer_list>

namespace {

template <typename F>
bool load(void* handle, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(handle, name));
  return function != nullptr;
}

bool load_all(void* h, SdlLibrary& s) {
  return load(h, "SDL_Init", s.Init) && load(h, "SDL_Quit", s.Quit) &&
         load(h, "SDL_SetHint", s.SetHint) &&
         load(h, "SDL_GetCurrentVideoDriver", s.GetCurrentVideoDriver) &&
         load(h, "SDL_GetDisplayUsableBounds", s.GetDisplayUsableBounds) &&
         load(h, "SDL_GetDesktopDisplayMode", s.GetDesktopDisplayMode) &&
         load(h, "SDL_CreateWindow", s.CreateWindow) &&
         load(h, "SDL_DestroyWindow", s.DestroyWindow) &&
         load(h, "SDL_RaiseWindow", s.RaiseWindow) &&
         load(h, "SDL_GetWindowSurface", s.GetWindowSurface) &&
         load(h, "SDL_UpdateWindowSurface", s.UpdateWindowSurface) &&
         load(h, "SDL_CreateRGBSurfaceWithFormat", s.CreateRGBSurfaceWithFormat) &&
         load(h, "SDL_FreeSurface", s.FreeSurface) && load(h, "SDL_LockSurface", s.LockSurface) &&
         load(h, "SDL_UnlockSurface", s.UnlockSurface) && load(h, "SDL_FillRect", s.FillRect) &&
         load(h, "SDL_MapRGB", s.MapRGB) && load(h, "SDL_UpperBlit", s.UpperBlit) &&
         load(h, "SDL_StartTextInput", s.StartTextInput) &&
         load(h, "SDL_StopTextInput", s.StopTextInput) && load(h, "SDL_WaitEvent", s.WaitEvent) &&
         load(h, "SDL_WaitEventTimeout", s.WaitEventTimeout);
}

}  // namespace

const SdlLibrary* sdl_library() {
  static SdlLibrary library;
  static const SdlLibrary* loaded = []() -> const SdlLibrary* {
    for (const char* name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
      void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!handle) continue;
      if (load_all(handle, library)) return &library;
      dlclose(handle);
    }
    return nullptr;
  }();
  return loaded;
}
#endif
