// Test support for the menu tests: a 720 x 348 one-bit device with the RAM device's
// cell whose key source is a queue of keys, with a hook to look at the screen each time
// a key is awaited, and keystroke scripts written to temporary files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "devices/canvas_testing.h"
#include "devices/graphics.h"
#include "document/document.h"
#include "layout/chart.h"
#include "layout/scales.h"
#include "platform/errors.h"
#include "platform/input.h"
#include "platform/key_test_support.h"
#include "screen/menu_record.h"

namespace menu_test {

struct ProgramExit : std::runtime_error {
  int status;
  explicit ProgramExit(int s) : std::runtime_error("exit"), status(s) {}
};
inline void throw_on_exit(int status) {
  throw ProgramExit(status);
}

// Its keys are a queue; once they run out the display counts as closed.
class KeyQueueDevice : public Device, public KeySource {
 public:
  std::vector<uint8_t> bits = std::vector<uint8_t>(720 * 348, 0);
  std::deque<unsigned char> keys;
  std::function<void()> on_key_wait;
  Colour read_pixel(int x, int y) override { return static_cast<Colour>(bits[y * 720 + x]); }
  void write_pixel(Colour colour, PixelMode mode, int x, int y) override {
    uint8_t& b = bits[y * 720 + x];
    const int bit = static_cast<int>(colour) & 1;
    b = static_cast<uint8_t>(mode == PixelMode::invert ? (b ^ bit) : bit);
  }
  KeySource* key_source() override { return this; }
  void before_wait() override {
    if (on_key_wait) on_key_wait();
  }
  Key ready_key() override {
    if (keys.empty()) return Key::display_closed();
    const unsigned char code = keys.front();
    keys.pop_front();
    return Key::character(code);
  }
};

// Installs a fresh key queue device (display 0,0,719,347, cell 0,0,8,13, background 0,
// foreground 1), plugs its keys into the program's input and returns it; exits become
// ProgramExit exceptions.
inline KeyQueueDevice* install_key_device() {
  auto device = std::make_unique<KeyQueueDevice>();
  KeyQueueDevice* raw = device.get();
  fg_install(std::move(device), Box{0, 0, 719, 347}, Box{0, 0, 8, 13}, Colour::background,
             Colour::foreground, 1);
  program_input().plug_device_keys(raw);
  set_exit_hook(throw_on_exit);
  return raw;
}

inline void push_keys(KeyQueueDevice* device, const std::string& keys) {
  for (char c : keys) device->keys.push_back(static_cast<unsigned char>(c));
}

// Writes `text` to a temporary file and makes it the active keystroke script.
inline void use_script(const std::string& text) {
  char name[] = "/tmp/zembra_keysXXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  ASSERT_TRUE(program_input().open_script(name));
  unlink(name);  // the open script stays readable
}

inline std::vector<uint8_t> snapshot(const Box& box = Box{0, 0, 719, 347}) {
  std::vector<uint8_t> out;
  for (int y = box.y1; y <= box.y2; ++y)
    for (int x = box.x1; x <= box.x2; ++x) out.push_back(static_cast<uint8_t>(fg_read_pixel(x, y)));
  return out;
}

// Starts every test from a fresh chart and screen; afterwards no script, no device,
// no error context and normal exits.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {}
  void TearDown() override {
    program_input().reset();
    fg_shutdown();
    error_context.clear();
    set_batch_run(false);
    set_exit_hook(nullptr);
  }

  // On the running device: the chart's plot boxes and the screen's menu records, as a
  // run's start-up places them.
  void start_screen() {
    place_plot_boxes(chart, graphics_canvas().displaybox(), graphics_canvas().charbox());
    init_menu_table(screen, doc);
  }

  Chart chart;
  ChartDocument& doc = chart.doc;
  Screen screen{graphics_canvas()};
  Canvas& canvas = screen.canvas;
};

}  // namespace menu_test
