// SDL, opened when a window is first wanted rather than when the program starts: a
// batch run (FG_DISPLAY=RAM) or a run that never opens a window then loads none of
// SDL and the dozens of libraries it brings, which would cost more start-up time
// than drawing the chart. Each SDL function the program calls is defined here and
// forwards to the library's own. When the library cannot be opened, SDL_Init fails
// (so no window device starts) and the others do nothing and return their failure
// value.
#if ZEMBRA_HAVE_SDL2

#include <SDL.h>

#include "devices/shared_library.h"

namespace {

void* sdl_library() {
  static void* const library = open_shared_library({"libSDL2-2.0.so.0", "libSDL2.so"});
  return library;
}

// The library's function `name` of type F, or null when SDL is not there.
template <typename F>
F find(const char* name) {
  return shared_library_function<F>(sdl_library(), name);
}

}  // namespace

extern "C" {

int SDL_Init(Uint32 flags) {
  static const auto f = find<decltype(&SDL_Init)>("SDL_Init");
  if (!f) return -1;
  return f(flags);
}

void SDL_Quit(void) {
  static const auto f = find<decltype(&SDL_Quit)>("SDL_Quit");
  if (f) f();
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
  static const auto f = find<decltype(&SDL_SetHint)>("SDL_SetHint");
  return f ? f(name, value) : SDL_FALSE;
}

const char* SDL_GetCurrentVideoDriver(void) {
  static const auto f = find<decltype(&SDL_GetCurrentVideoDriver)>("SDL_GetCurrentVideoDriver");
  return f ? f() : nullptr;
}

int SDL_GetDesktopDisplayMode(int display_index, SDL_DisplayMode* mode) {
  static const auto f = find<decltype(&SDL_GetDesktopDisplayMode)>("SDL_GetDesktopDisplayMode");
  return f ? f(display_index, mode) : -1;
}

int SDL_GetDisplayUsableBounds(int display_index, SDL_Rect* rect) {
  static const auto f = find<decltype(&SDL_GetDisplayUsableBounds)>("SDL_GetDisplayUsableBounds");
  return f ? f(display_index, rect) : -1;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  static const auto f = find<decltype(&SDL_CreateWindow)>("SDL_CreateWindow");
  return f ? f(title, x, y, w, h, flags) : nullptr;
}

void SDL_DestroyWindow(SDL_Window* window) {
  static const auto f = find<decltype(&SDL_DestroyWindow)>("SDL_DestroyWindow");
  if (f) f(window);
}

void SDL_RaiseWindow(SDL_Window* window) {
  static const auto f = find<decltype(&SDL_RaiseWindow)>("SDL_RaiseWindow");
  if (f) f(window);
}

SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
  static const auto f = find<decltype(&SDL_GetWindowSurface)>("SDL_GetWindowSurface");
  return f ? f(window) : nullptr;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto f = find<decltype(&SDL_UpdateWindowSurface)>("SDL_UpdateWindowSurface");
  return f ? f(window) : -1;
}

SDL_Surface* SDL_CreateRGBSurfaceWithFormat(Uint32 flags, int width, int height, int depth,
                                            Uint32 format) {
  static const auto f =
      find<decltype(&SDL_CreateRGBSurfaceWithFormat)>("SDL_CreateRGBSurfaceWithFormat");
  return f ? f(flags, width, height, depth, format) : nullptr;
}

void SDL_FreeSurface(SDL_Surface* surface) {
  static const auto f = find<decltype(&SDL_FreeSurface)>("SDL_FreeSurface");
  if (f) f(surface);
}

int SDL_LockSurface(SDL_Surface* surface) {
  static const auto f = find<decltype(&SDL_LockSurface)>("SDL_LockSurface");
  return f ? f(surface) : -1;
}

void SDL_UnlockSurface(SDL_Surface* surface) {
  static const auto f = find<decltype(&SDL_UnlockSurface)>("SDL_UnlockSurface");
  if (f) f(surface);
}

int SDL_FillRect(SDL_Surface* dst, const SDL_Rect* rect, Uint32 color) {
  static const auto f = find<decltype(&SDL_FillRect)>("SDL_FillRect");
  return f ? f(dst, rect, color) : -1;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b) {
  static const auto f = find<decltype(&SDL_MapRGB)>("SDL_MapRGB");
  return f ? f(format, r, g, b) : 0;
}

// SDL_BlitSurface is SDL's name for SDL_UpperBlit.
int SDL_UpperBlit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
  static const auto f = find<decltype(&SDL_UpperBlit)>("SDL_UpperBlit");
  return f ? f(src, srcrect, dst, dstrect) : -1;
}

void SDL_StartTextInput(void) {
  static const auto f = find<decltype(&SDL_StartTextInput)>("SDL_StartTextInput");
  if (f) f();
}

void SDL_StopTextInput(void) {
  static const auto f = find<decltype(&SDL_StopTextInput)>("SDL_StopTextInput");
  if (f) f();
}

int SDL_WaitEvent(SDL_Event* event) {
  static const auto f = find<decltype(&SDL_WaitEvent)>("SDL_WaitEvent");
  return f ? f(event) : 0;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  static const auto f = find<decltype(&SDL_WaitEventTimeout)>("SDL_WaitEventTimeout");
  return f ? f(event, timeout) : 0;
}

const char* SDL_GetKeyName(SDL_Keycode key) {
  static const auto f = find<decltype(&SDL_GetKeyName)>("SDL_GetKeyName");
  return f ? f(key) : "";
}

}  // extern "C"

#endif
