#include "devices/window_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "devices/fg_ram.h"
#include "devices/fg_ram_internal.h"
#include "devices/graphics.h"
#include "platform/key_test_support.h"

#if ZEMBRA_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

// The window device keeps its pixels byte for byte as fg_ram does: the same mix of
// pixel writes and row fills (every colour and mode, spans within one byte and across
// many) leaves the same rows in both.
TEST(BitSurface, HoldsThePixelsExactlyAsFgRam) {
  ASSERT_EQ(fg_ram_start(), FG_RAM_IDENTIFICATION);
  fg_fill_box(Colour::background, PixelMode::replace, fg_graphics.displaybox);
  BitSurface surface(MY_XMAX + 1, MY_YMAX + 1);
  ASSERT_EQ(surface.row_bytes(), FG_RAM_ROW_BYTES);

  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
  };
  for (int i = 0; i < 4000; ++i) {
    const auto colour = static_cast<Colour>(next(3));  // 2 is neither colour: changes nothing
    const PixelMode mode = next(2) ? PixelMode::invert : PixelMode::replace;
    const int y = next(MY_YMAX + 1);
    const int x1 = next(MY_XMAX + 1);
    if (next(2)) {
      surface.write(colour, mode, x1, y);
      fg_graphics.device->write_pixel(colour, mode, x1, y);
    } else {
      const int x2 = std::min(MY_XMAX, x1 + next(next(2) ? 9 : 200));
      surface.fill_span(colour, mode, x1, x2, y);
      fg_graphics.device->fill_span(colour, mode, x1, x2, y);
    }
  }
  for (int y = 0; y <= MY_YMAX; ++y) {
    ASSERT_EQ(std::memcmp(surface.row(y), fg_ram_row(y), FG_RAM_ROW_BYTES), 0) << "row " << y;
    for (int x = 0; x <= MY_XMAX; x += 37) ASSERT_EQ(surface.read(x, y), fg_read_pixel(x, y));
  }
  fg_shutdown();
}

TEST(BitSurface, PixelXIsBitXMod8AndWidthsRoundUp) {
  BitSurface surface(9, 2);
  EXPECT_EQ(surface.row_bytes(), 2);
  surface.write(Colour::foreground, PixelMode::replace, 3, 1);
  surface.fill_span(Colour::foreground, PixelMode::replace, 7, 8, 0);
  EXPECT_EQ(surface.row(1)[0], 0x08);
  EXPECT_EQ(surface.row(0)[0], 0x80);
  EXPECT_EQ(surface.row(0)[1], 0x01);
  surface.write(Colour::foreground, PixelMode::invert, 3, 1);
  surface.write(Colour::background, PixelMode::invert, 8, 0);  // background in xor changes nothing
  EXPECT_EQ(surface.read(3, 1), Colour::background);
  EXPECT_EQ(surface.read(8, 0), Colour::foreground);
}

TEST(WindowScaleFactor, LargestWholeFactorThatFitsAtLeastOne) {
  struct Case {
    int w, h, screen_w, screen_h, factor;
  } cases[] = {
      {640, 480, 1024, 768, 1},  {640, 480, 1280, 960, 2},  {640, 480, 1279, 960, 1},
      {320, 200, 1920, 1080, 5}, {640, 200, 1920, 1080, 3}, {1280, 1024, 1024, 768, 1},
      {720, 348, 0, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window_scale_factor(c.w, c.h, c.screen_w, c.screen_h), c.factor)
        << c.w << "x" << c.h << " on " << c.screen_w << "x" << c.screen_h;
}

TEST(WindowKeys, TypedTextGivesLatin1CodesAndNoCodeForOthers) {
  struct Case {
    const char* text;
    std::vector<int> codes;
  } cases[] = {
      {"F", {'F'}},
      {"ab1", {'a', 'b', '1'}},
      {"\xC3\xA9", {0xE9}},             // e acute
      {"\xC2\xA0x", {0xA0, 'x'}},       // no-break space
      {"\xE2\x82\xAC", {0}},            // euro sign: outside Latin-1
      {"\xF0\x9F\x98\x80!", {0, '!'}},  // four-byte character
      {"\xC3(", {0, '('}},              // broken sequence
      {"\x80", {0}},                    // stray continuation byte
      {"\xC1\x81", {0}},                // overlong 'A'
  };
  for (const Case& c : cases) {
    std::vector<Key> expected, keys;
    for (int code : c.codes) expected.push_back(Key::character(static_cast<unsigned char>(code)));
    window_keys_for_text(c.text, keys);
    EXPECT_EQ(keys, expected) << c.text;
  }
}

#if ZEMBRA_HAVE_SDL2
TEST(WindowKeys, KeysWithoutTextHaveTheirCodesOrNone) {
  struct Case {
    SDL_Keycode sym;
    uint16_t mod;
    Key key;
  } cases[] = {
      {SDLK_RETURN, KMOD_NONE, Key::enter()},
      {SDLK_KP_ENTER, KMOD_NONE, Key::enter()},
      {SDLK_ESCAPE, KMOD_NONE, Key::escape()},
      {SDLK_BACKSPACE, KMOD_NONE, Key::backspace()},
      {SDLK_TAB, KMOD_NONE, Key::character('\t')},
      {SDLK_UP, KMOD_NONE, Key::without_code()},
      {SDLK_F1, KMOD_NONE, Key::without_code()},
      {SDLK_HOME, KMOD_NONE, Key::without_code()},
      {SDLK_DELETE, KMOD_NONE, Key::without_code()},
      {SDLK_c, KMOD_LCTRL, Key::character(3)},
      {SDLK_h, KMOD_RCTRL, Key::character(8)},
      // Their characters come as typed text (or, for modifiers alone, not at all).
      {SDLK_a, KMOD_NONE, Key()},
      {SDLK_a, KMOD_LSHIFT, Key()},
      {SDLK_1, KMOD_LCTRL, Key()},
      {SDLK_SPACE, KMOD_NONE, Key()},
      {SDLK_KP_5, KMOD_NUM, Key()},
      {SDLK_KP_PLUS, KMOD_NONE, Key()},
      {SDLK_LSHIFT, KMOD_NONE, Key()},
      {SDLK_RCTRL, KMOD_NONE, Key()},
      {SDLK_CAPSLOCK, KMOD_NONE, Key()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window_key_for_keydown(c.sym, c.mod), c.key) << SDL_GetKeyName(c.sym);
}
#endif

// Sets environment variables for one test and puts them back after it.
class Environment {
 public:
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(WindowDeviceStart, NoWindowSystemNamedMeansNoDisplay) {
  Environment env;
  env.set("DISPLAY", nullptr);
  env.set("WAYLAND_DISPLAY", "");
  env.set("FG_DISPLAY", "VGA12");
  EXPECT_EQ(fg_start_graphics(), 0);
  EXPECT_EQ(fg_graphics.device, nullptr);
  EXPECT_EQ(fg_graphics.display, 0);
}

// SDL's stand-in drivers "open" windows nobody sees: they count as no display.
TEST(WindowDeviceStart, OffscreenAndDummyDriversMeanNoDisplay) {
  for (const char* driver : {"offscreen", "dummy"}) {
    SCOPED_TRACE(driver);
    Environment env;
    env.set("DISPLAY", ":7");
    env.set("SDL_VIDEODRIVER", driver);
    env.set("FG_DISPLAY", nullptr);
    EXPECT_EQ(fg_start_graphics(), 0);
    EXPECT_EQ(fg_graphics.device, nullptr);
  }
}

TEST(WindowDeviceStart, UnreachableWindowSystemMeansNoDisplay) {
  Environment env;
  env.set("DISPLAY", "unix:/nonexistent/socket:99");
  env.set("WAYLAND_DISPLAY", nullptr);
  env.set("SDL_VIDEODRIVER", nullptr);  // SDL then falls back to "offscreen" by itself
  EXPECT_EQ(fg_start_graphics(), 0);
  EXPECT_EQ(fg_graphics.device, nullptr);
}

}  // namespace

// SDL opens the session bus when it starts; with no bus to reach, libdbus keeps a
// buffer it never frees. That leak is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
