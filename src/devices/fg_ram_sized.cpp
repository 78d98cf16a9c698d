// fg_ram in other sizes: the same one-bit memory, laid out as the window device's
// surface, for pictures larger than 720 x 348 and for display modes drawn where no
// window system can be reached.
#include <memory>
#include <new>

#include "devices/bit_ops.h"
#include "devices/fg_ram.h"
#include "devices/graphics.h"
#include "devices/window_device.h"

namespace {

constexpr char kFile[] = "fg_ram";
using one_bit::kBackground;
using one_bit::kForeground;

class SizedRamDevice : public BitSurfaceDevice {
 public:
  SizedRamDevice(int width, int height) : BitSurfaceDevice(width, height, kFile) {}

 private:
  void check(int x, int y) const override {
    if (!(x >= 0 && x < surface_.width())) fg_abort("x inside the display", kFile, __LINE__);
    if (!(y >= 0 && y < surface_.height())) fg_abort("y inside the display", kFile, __LINE__);
  }
};

}  // namespace

int fg_ram_start_sized(int width, int height, int cell_width, int cell_height) {
  fg_shutdown();
  std::unique_ptr<SizedRamDevice> device;
  try {
    device = std::make_unique<SizedRamDevice>(width, height);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  fg_install(std::move(device), {0, 0, width - 1, height - 1},
             {0, 0, cell_width - 1, cell_height - 1}, kBackground, kForeground,
             FG_RAM_IDENTIFICATION);
  return FG_RAM_IDENTIFICATION;
}
