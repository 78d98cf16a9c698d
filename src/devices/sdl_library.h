// The SDL2 library, loaded at run time when a window is wanted, so that runs on the
// RAM device (batch pictures, scripts, tests) never pay for loading it and the many
// libraries it pulls in. Only the window device uses it.
#pragma once

#if ZEMBRA_HAVE_SDL2
#include <SDL.h>

// The SDL functions the window device calls.
struct SdlLibrary {
  decltype(&SDL_Init) Init;
  decltype(&SDL_Quit) Quit;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
  decltype(&SDL_GetDesktopDisplayMode) GetDesktopDisplayMode;
  decltype(&SDL_CreateWindow) CreateWindow;
  decltype(&SDL_DestroyWindow) DestroyWindow;
  decltype(&SDL_RaiseWindow) RaiseWindow;
  decltype(&SDL_GetWindowSurface) GetWindowSurface;
  decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface;
  decltype(&SDL_CreateRGBSurfaceWithFormat) CreateRGBSurfaceWithFormat;
  decltype(&SDL_FreeSurface) FreeSurface;
  decltype(&SDL_LockSurface) LockSurface;
  decltype(&SDL_UnlockSurface) UnlockSurface;
  decltype(&SDL_FillRect) FillRect;
  decltype(&SDL_MapRGB) MapRGB;
  decltype(&SDL_UpperBlit) UpperBlit;
  decltype(&SDL_StartTextInput) StartTextInput;
  decltype(&SDL_StopTextInput) StopTextInput;
  decltype(&SDL_WaitEvent) WaitEvent;
  decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
};

// The loaded library (loaded on the first call), or null when it cannot be loaded or
// lacks a function.
const SdlLibrary* sdl_library();
#endif
