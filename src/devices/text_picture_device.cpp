#include "devices/text_picture_device.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

#include "devices/bit_ops.h"
#include "devices/graphics.h"
#include "devices/terminal_picture.h"
#include "devices/utf8.h"
#include "devices/window_device.h"

namespace {

constexpr char kFile[] = "text_picture_device.cpp";

// The characters of a text as the picture shows them: a byte that is no UTF-8 as
// U+FFFD, a control character as "?".
std::u32string shown_characters(std::string_view text) {
  std::u32string out;
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const TextChar c = byte < 0x80 ? TextChar{byte, true, 1} : next_text_char(text.substr(at));
    at += c.length;
    char32_t code = c.is_byte && c.code >= 0x80 ? U'\uFFFD' : static_cast<char32_t>(c.code);
    if (code < 32 || (code >= 127 && code < 160) || code > 0x10FFFF) code = U'?';
    out += code;
  }
  return out;
}

// A line of render_text's output (valid UTF-8 it wrote itself) as characters.
std::u32string decode_row(const std::string& row) {
  std::u32string out;
  for (size_t at = 0; at < row.size();) {
    const TextChar c = next_text_char(std::string_view(row).substr(at));
    out += static_cast<char32_t>(c.code);
    at += c.length;
  }
  return out;
}

// A text drawn turned by quarter turns: where its pixels are, and those pixels as
// they were drawn, so that anything drawn over it later can be told.
struct TurnedText {
  Box box;
  std::u32string chars;
  int quarter_turns;
  std::vector<Colour> pixels;
};

class TextPictureDevice : public BitSurfaceDevice {
 public:
  TextPictureDevice(int width, int height, int cell_width, int cell_height)
      : BitSurfaceDevice(width, height, kFile),
        cell_width_(cell_width),
        cell_height_(cell_height) {}

  std::vector<TextCell>* text_cells() override { return &cells_; }

  void turned_text(int x, int y, int quarter_turns, const char* text) override {
    TurnedText t{{}, shown_characters(text), quarter_turns, {}};
    const long long length = static_cast<long long>(t.chars.size()) * cell_width_;
    const long long ch = cell_height_;
    long long x1, y1, x2, y2;  // the glyphs' pixels, as fg_draw_string lays them
    switch (quarter_turns) {
      case 1:
        x1 = x - ch + 1, y1 = y, x2 = x, y2 = y + length - 1;
        break;
      case 2:
        x1 = x - length + 1, y1 = y - ch + 1, x2 = x, y2 = y;
        break;
      default:
        x1 = x, y1 = y - length + 1, x2 = x + ch - 1, y2 = y;
        break;
    }
    x1 = std::max<long long>(x1, 0);
    y1 = std::max<long long>(y1, 0);
    x2 = std::min<long long>(x2, surface_.width() - 1);
    y2 = std::min<long long>(y2, surface_.height() - 1);
    if (t.chars.empty() || x1 > x2 || y1 > y2) return;
    t.box = {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
             static_cast<int>(y2)};
    t.pixels = pixels_of(t.box);
    turned_.push_back(std::move(t));
  }

  // The picture as text: the turned texts still on the surface are taken out of the
  // dots and written as text read from left to right, as the upright text is.
  std::vector<std::string> lines() const {
    const int columns = (surface_.width() + cell_width_ - 1) / cell_width_;
    const int rows = (surface_.height() + cell_height_ - 1) / cell_height_;
    BitSurface dots = surface_;
    std::vector<const TurnedText*> shown;
    for (size_t i = 0; i < turned_.size(); ++i) {
      const TurnedText& t = turned_[i];
      if (drawn_over(i)) continue;
      shown.push_back(&t);
      for (int y = t.box.y1; y <= t.box.y2; ++y)
        dots.fill_span(one_bit::kBackground, PixelMode::replace, t.box.x1, t.box.x2, y);
    }
    // One character per cell of the surface: a "terminal" exactly as large as that.
    const std::vector<std::string> text =
        render_text(dots, cells_, cell_width_, cell_height_, TerminalSize{columns, rows, 0, 0})
            .rows;
    std::vector<std::u32string> grid;
    for (const std::string& row : text) grid.push_back(decode_row(row));
    for (const TurnedText* t : shown) place(*t, grid);
    std::vector<std::string> out(grid.size());
    for (size_t r = 0; r < grid.size(); ++r) {
      for (char32_t c : grid[r]) append_utf8(out[r], c);
      out[r].erase(out[r].find_last_not_of(' ') + 1);
    }
    return out;
  }

 private:
  std::vector<Colour> pixels_of(const Box& b) const {
    std::vector<Colour> p;
    for (int y = b.y1; y <= b.y2; ++y)
      for (int x = b.x1; x <= b.x2; ++x) p.push_back(surface_.read(x, y));
    return p;
  }

  // Whether anything but later turned text (close number labels overlap) has been
  // drawn over turned text i since it was drawn.
  bool drawn_over(size_t i) const {
    const TurnedText& t = turned_[i];
    size_t k = 0;
    for (int y = t.box.y1; y <= t.box.y2; ++y) {
      for (int x = t.box.x1; x <= t.box.x2; ++x, ++k) {
        if (surface_.read(x, y) == t.pixels[k]) continue;
        bool under_later_text = false;
        for (size_t j = i + 1; j < turned_.size() && !under_later_text; ++j) {
          const Box& b = turned_[j].box;
          under_later_text = x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
        }
        if (!under_later_text) return true;
      }
    }
    return false;
  }

  // Grid cells of pixels, as render_text maps them (a cell of the surface is one
  // character).
  int column_of(int x, const std::vector<std::u32string>& grid) const {
    const int columns = grid.empty() ? 0 : static_cast<int>(grid[0].size());
    return std::clamp(x / cell_width_, 0, std::max(columns - 1, 0));
  }
  int row_of(int y, const std::vector<std::u32string>& grid) const {
    const int height = surface_.height();
    const int from_top = std::clamp(height - 1 - y, 0, height - 1);
    return static_cast<int>(int64_t{from_top} * static_cast<int64_t>(grid.size()) / height);
  }

  // A turned text written from left to right on the row of its middle, ending in the
  // column where its pixels end (a text turned upside down starts where they start);
  // one too long for the room to its left stands one character a row, read downward,
  // centred on that row, in the column of its middle.
  void place(const TurnedText& t, std::vector<std::u32string>& grid) const {
    if (grid.empty()) return;
    const int n = static_cast<int>(t.chars.size());
    const int rows = static_cast<int>(grid.size());
    const int width = static_cast<int>(grid[0].size());
    const int middle_row = row_of((t.box.y1 + t.box.y2) / 2, grid);
    int start =
        t.quarter_turns == 2 ? column_of(t.box.x1, grid) : column_of(t.box.x2, grid) - n + 1;
    if (start >= 0) {
      for (int k = 0; k < n && start + k < width; ++k) grid[middle_row][start + k] = t.chars[k];
      return;
    }
    const int column = column_of((t.box.x1 + t.box.x2) / 2, grid);
    start = std::clamp(middle_row - (n - 1) / 2, 0, std::max(rows - n, 0));
    for (int k = 0; k < n && start + k < rows; ++k) grid[start + k][column] = t.chars[k];
  }

  int cell_width_, cell_height_;
  std::vector<TextCell> cells_;
  std::vector<TurnedText> turned_;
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
  const auto* device = dynamic_cast<const TextPictureDevice*>(fg_graphics.device);
  return device ? device->lines() : std::vector<std::string>{};
}
