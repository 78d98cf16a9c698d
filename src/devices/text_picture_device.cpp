#include "devices/text_picture_device.h"

#include <memory>
#include <new>

#include "devices/bit_ops.h"
#include "devices/graphics.h"
#include "devices/terminal_picture.h"
#include "devices/window_device.h"

namespace {

constexpr char kFile[] = "text_picture_device.cpp";

class TextPictureDevice : public BitSurfaceDevice {
 public:
  TextPictureDevice(int width, int height, int cell_width, int cell_height)
      : BitSurfaceDevice(width, height, kFile),
        cell_width_(cell_width),
        cell_height_(cell_height) {}

  std::vector<TextCell>* text_cells() override { return &cells_; }

  std::vector<std::string> lines() const {
    // One character per cell of the surface: a "terminal" exactly as large as that.
    TerminalSize size;
    size.columns = (surface_.width() + cell_width_ - 1) / cell_width_;
    size.rows = (surface_.height() + cell_height_ - 1) / cell_height_;
    std::vector<std::string> rows = render_text(surface_, cells_, cell_width_, cell_height_, size);
    for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    return rows;
  }

 private:
  int cell_width_, cell_height_;
  std::vector<TextCell> cells_;
};

}  // namespace

int text_picture_device_start(int width, int height, int cell_width, int cell_height) {
  fg_shutdown();
  if (width <= 0 || height <= 0 || cell_width <= 0 || cell_height <= 0) return 0;
  std::unique_ptr<TextPictureDevice> device;
  try {
    device = std::make_unique<TextPictureDevice>(width, height, cell_width, cell_height);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  fg_install(std::move(device), {0, 0, width - 1, height - 1},
             {0, 0, cell_width - 1, cell_height - 1}, one_bit::kBackground, one_bit::kForeground,
             FG_TEXT_PICTURE_IDENTIFICATION);
  return FG_TEXT_PICTURE_IDENTIFICATION;
}

std::vector<std::string> text_picture_lines() {
  const auto* device = dynamic_cast<const TextPictureDevice*>(fg_device);
  return device ? device->lines() : std::vector<std::string>{};
}
