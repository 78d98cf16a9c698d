#include "devices/window_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

#include "devices/bit_ops.h"
#include "devices/graphics.h"
#include "devices/shared_library.h"

#if ZEMBRA_HAVE_SDL2
#include <SDL.h>

#include "platform/input.h"
#endif

namespace {

using namespace one_bit;

}  // namespace

BitSurface::BitSurface(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      row_bytes_((width_ + 7) / 8),
      bits_(static_cast<size_t>(row_bytes_) * static_cast<size_t>(height_)) {}

void BitSurface::write(Colour colour, PixelMode mode, int x, int y) {
  apply_pixel(bit_op(colour, mode), &bits_[static_cast<size_t>(y) * row_bytes_], x);
}

void BitSurface::fill_span(Colour colour, PixelMode mode, int x1, int x2, int y) {
  apply_span(bit_op(colour, mode), &bits_[static_cast<size_t>(y) * row_bytes_], x1, x2);
}

int window_scale_factor(int width, int height, int screen_width, int screen_height) {
  if (width <= 0 || height <= 0) return 1;
  return std::max(1, std::min(screen_width / width, screen_height / height));
}

#if ZEMBRA_HAVE_SDL2

Key window_key_for_keydown(int32_t key_symbol, uint16_t modifiers) {
  switch (key_symbol) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return Key::enter();
    case SDLK_ESCAPE:
      return Key::escape();
    case SDLK_BACKSPACE:
      return Key::backspace();
    case SDLK_TAB:
      return Key::character('\t');
    case SDLK_DELETE:
      return Key::without_code();
    default:
      break;
  }
  if (key_symbol & SDLK_SCANCODE_MASK) {
    // Keys named by their position: modifiers and locks bring no key of their own,
    // the keypad's keys type their characters (or nothing, with Num Lock off);
    // the rest (arrows, function keys, Home, ...) have no character.
    const int scancode = key_symbol & ~SDLK_SCANCODE_MASK;
    if (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_MODE) return Key();
    if (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD) return Key();
    if (scancode >= SDL_SCANCODE_KP_EQUALS && scancode <= SDL_SCANCODE_KP_HEXADECIMAL) return Key();
    if (scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
        scancode == SDL_SCANCODE_SCROLLLOCK)
      return Key();
    return Key::without_code();
  }
  // Control with a letter gives no typed text: hand out its control code, as a
  // terminal would.
  if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && key_symbol >= 'a' && key_symbol <= 'z')
    return Key::character(static_cast<unsigned char>(key_symbol - 'a' + 1));
  return Key();
}

#else

Key window_key_for_keydown(int32_t, uint16_t) {
  return Key();
}

#endif

void window_keys_for_text(const char* utf8, std::vector<Key>& keys) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s) {
    unsigned c = *s++;
    if (c < 0x80) {
      keys.push_back(Key::character(static_cast<unsigned char>(c)));
      continue;
    }
    int more = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (more < 0) {  // a stray continuation byte or an invalid lead byte
      keys.push_back(Key::without_code());
      continue;
    }
    unsigned point = c & (0x3Fu >> more);
    bool broken = false;
    for (int i = 0; i < more; ++i) {
      if ((*s & 0xC0) != 0x80) {
        broken = true;
        break;
      }
      point = (point << 6) | (*s++ & 0x3Fu);
    }
    keys.push_back(!broken && point >= 0x80 && point <= 0xFF
                       ? Key::character(static_cast<unsigned char>(point))
                       : Key::without_code());
  }
}

#if ZEMBRA_HAVE_SDL2

namespace {

constexpr char kFile[] = "window_device.cpp";
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// As a key source the window shows its picture before every wait and hands out the
// keys typed into it; the program's Input watches standard input beside it.
class WindowDevice : public BitSurfaceDevice, public KeySource {
 public:
  WindowDevice(const DisplayMode& mode, SDL_Window* window, int scale)
      : BitSurfaceDevice(mode.width, mode.height, kFile), window_(window), scale_(scale) {}
  ~WindowDevice() override { shutdown(); }

  void rows_changed() override { changed_ = true; }

  void shutdown() override {
    if (!window_) return;
    SDL_FreeSurface(frame_);
    frame_ = nullptr;
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
  }

  void present() override { show(false); }

  KeySource* key_source() override { return this; }

  void before_wait() override { present(); }

  Key ready_key() override {
    if (!window_ || closed_) return Key::display_closed();
    if (pending_.empty()) return Key();
    Key key = pending_.front();
    pending_.pop_front();
    return key;
  }

  bool waits_by_itself() const override { return true; }

  // One event at a time while other sources wait their turn; as long as it takes
  // otherwise. Key::none() (waiting as long as it takes) when the events cannot be read.
  Key wait_key(int milliseconds) override {
    for (;;) {
      SDL_Event event;
      const int got =
          milliseconds < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, milliseconds);
      if (!got) return Key();
      Key key = handle(event);
      if (key.kind() == Key::Kind::display_closed) closed_ = true;
      if (key.is_none()) key = ready_key();  // typed text: its first key, if any
      if (!key.is_none() || milliseconds >= 0) return key;
    }
  }

 private:
  // The key for one event: Key::display_closed() when the window was closed;
  // Key::none() for events that bring no key of their own (typed text waits in
  // pending_).
  Key handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        return Key::display_closed();
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return Key::display_closed();
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            show(true);
            break;
          default:
            break;
        }
        return Key();
      case SDL_KEYDOWN:
        return window_key_for_keydown(event.key.keysym.sym, event.key.keysym.mod);
      case SDL_TEXTINPUT: {
        std::vector<Key> keys;
        window_keys_for_text(event.text.text, keys);
        pending_.insert(pending_.end(), keys.begin(), keys.end());
        return Key();
      }
      default:
        return Key();
    }
  }

  // Paints the picture into the window: each pixel a scale x scale block, the top
  // row of the surface at the top of the window.
  void show(bool exposed) {
    if (!window_) return;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    const int w = surface_.width() * scale_, h = surface_.height() * scale_;
    if (!frame_) {
      frame_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!frame_) return;
      changed_ = true;
    }
    if (changed_) {
      render();
      changed_ = false;
    } else if (!exposed && target == last_target_) {
      return;  // nothing new to show
    }
    if (target->w > w || target->h > h)
      SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    SDL_BlitSurface(frame_, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window_);
    last_target_ = target;
  }

  void render() {
    if (SDL_MUSTLOCK(frame_)) SDL_LockSurface(frame_);
    const int height = surface_.height(), width = surface_.width();
    for (int y = 0; y < height; ++y) {
      const int top = (height - 1 - y) * scale_;
      auto* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(frame_->pixels) +
                                               static_cast<size_t>(top) * frame_->pitch);
      const uint8_t* bits = surface_.row(y);
      for (int x = 0; x < width; ++x) {
        const uint32_t colour = bit_at(bits, x) ? kWhite : kBlack;
        std::fill_n(line + static_cast<size_t>(x) * scale_, scale_, colour);
      }
      for (int r = 1; r < scale_; ++r)
        std::memcpy(
            static_cast<uint8_t*>(frame_->pixels) + static_cast<size_t>(top + r) * frame_->pitch,
            line, static_cast<size_t>(width) * scale_ * 4);
    }
    if (SDL_MUSTLOCK(frame_)) SDL_UnlockSurface(frame_);
  }

  SDL_Window* window_;
  int scale_;
  SDL_Surface* frame_ = nullptr;
  SDL_Surface* last_target_ = nullptr;
  bool changed_ = true;
  bool closed_ = false;
  std::deque<Key> pending_;
};

// SDL wakes its own event wait by sending an event to the window over a second X
// connection. The server may take the window's destruction on the main connection
// before that event, and Xlib's default handler then ends the whole program with a
// BadWindow error when SDL closes the second connection. An event that finds its
// window gone has nobody to tell: that one error is let pass, every other goes on
// to the handler that was there before. Installed before SDL opens the display, so
// that SDL hands errors on to it and puts it back when it lets the display go.
using XErrorHandler = int (*)(void* display, void* error);
XErrorHandler previous_x_error_handler = nullptr;

int x_error(void* display, void* error) {
  // The start of Xlib's XErrorEvent, which has been the same since X11R4.
  struct ErrorStart {
    int type;
    void* display;
    unsigned long resourceid;
    unsigned long serial;
    unsigned char error_code;
    unsigned char request_code;
  };
  constexpr unsigned char kBadWindow = 3, kSendEventRequest = 25;
  const auto* e = static_cast<const ErrorStart*>(error);
  if (e->error_code == kBadWindow && e->request_code == kSendEventRequest) return 0;
  return previous_x_error_handler ? previous_x_error_handler(display, error) : 0;
}

void let_lost_window_events_pass() {
  static const bool installed = [] {
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    auto set = shared_library_function<SetHandler>(open_shared_library({"libX11.so.6"}),
                                                   "XSetErrorHandler");
    if (!set) return false;
    previous_x_error_handler = set(x_error);
    return true;
  }();
  (void)installed;
}

bool window_system_named() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int window_device_start(const DisplayMode& mode) {
  fg_shutdown();
  if (!window_system_named()) return 0;
  // The program's own break handler ends the run; a chart on screen need not keep
  // the screen saver away.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A one-bit picture needs no 3-D driver: the window system's own framebuffer will do.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (std::getenv("DISPLAY")) let_lost_window_events_pass();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
  // SDL falls back to drivers that draw for nobody when no window system answers.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
    SDL_Quit();
    return 0;
  }
  SDL_Rect screen{0, 0, mode.width, mode.height};
  if (SDL_GetDisplayUsableBounds(0, &screen) != 0) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) screen = {0, 0, desktop.w, desktop.h};
  }
  const int scale = window_scale_factor(mode.width, mode.height, screen.w, screen.h);
  SDL_Window* window = SDL_CreateWindow("ZEMBRA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        mode.width * scale, mode.height * scale, SDL_WINDOW_SHOWN);
  if (!window) {
    SDL_Quit();
    return 0;
  }
  std::unique_ptr<WindowDevice> device;
  try {
    device = std::make_unique<WindowDevice>(mode, window, scale);
  } catch (const std::bad_alloc&) {
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
  }
  SDL_StartTextInput();
  SDL_RaiseWindow(window);
  fg_install(std::move(device), {0, 0, mode.width - 1, mode.height - 1},
             {0, 0, mode.cell_width - 1, mode.cell_height - 1}, kBackground, kForeground,
             mode.identification);
  return mode.identification;
}

#else

int window_device_start(const DisplayMode&) {
  fg_shutdown();
  return 0;
}

#endif
