#include "devices/terminal_picture.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "devices/png.h"
#include "devices/sixel_library.h"

namespace {

// The surface's pixels, scaled, one byte per pixel (1 foreground), rows from the top.
std::vector<unsigned char> scaled_indices(const BitSurface& surface, int scale) {
  const int w = surface.width() * scale, h = surface.height() * scale;
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < surface.height(); ++y) {
    unsigned char* line = &pixels[static_cast<size_t>(surface.height() - 1 - y) * scale * w];
    const uint8_t* bits = surface.row(y);
    for (int x = 0; x < surface.width(); ++x)
      std::memset(line + static_cast<size_t>(x) * scale, (bits[x >> 3] >> (x & 7)) & 1,
                  static_cast<size_t>(scale));
    for (int r = 1; r < scale; ++r)
      std::memcpy(line + static_cast<size_t>(r) * w, line, static_cast<size_t>(w));
  }
  return pixels;
}

int append_output(char* data, int size, void* context) {
  static_cast<std::string*>(context)->append(data, static_cast<size_t>(size));
  return size;
}

// A character's UTF-8 bytes.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Braille dot bits by (column, row) within a character: dots 1-2-3-7 down the left,
// 4-5-6-8 down the right.
constexpr uint8_t kBrailleDot[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

}  // namespace

int terminal_scale_factor(int width, int height, const TerminalSize& size) {
  if (width <= 0 || height <= 0 || size.pixel_width <= 0 || size.pixel_height <= 0 ||
      size.rows <= 0)
    return 1;
  const int spare = size.pixel_height / size.rows;
  return std::max(1, std::min(size.pixel_width / width, (size.pixel_height - spare) / height));
}

bool encode_sixel(const BitSurface& surface, int scale, std::string& out) {
  const SixelLibrary* sixel = sixel_functions();
  if (!sixel || surface.width() <= 0 || surface.height() <= 0) return false;
  std::vector<unsigned char> pixels = scaled_indices(surface, scale);
  unsigned char palette[6] = {0, 0, 0, 255, 255, 255};
  sixel_output* output = nullptr;
  sixel_dither* dither = nullptr;
  bool ok = sixel->output_new(&output, append_output, &out, nullptr) == 0 &&
            sixel->dither_new(&dither, 2, nullptr) == 0;
  if (ok) {
    sixel->output_set_encode_policy(output, SIXEL_POLICY_FAST);
    sixel->dither_set_palette(dither, palette);
    sixel->dither_set_pixelformat(dither, SIXEL_PALETTE_8BIT);
    ok = sixel->encode(pixels.data(), surface.width() * scale, surface.height() * scale, 1, dither,
                       output) == 0;
  }
  if (dither) sixel->dither_unref(dither);
  if (output) sixel->output_unref(output);
  return ok;
}

std::string base64_encode(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 |
                       static_cast<uint8_t>(bytes[i + 1]) << 8 | static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool encode_kitty(const BitSurface& surface, int scale, std::string& out) {
  const int w = surface.width() * scale, h = surface.height() * scale;
  if (w <= 0 || h <= 0) return false;
  const size_t stride = (static_cast<size_t>(w) + 7) / 8;
  std::vector<uint8_t> rows(stride * static_cast<size_t>(h));
  for (int y = 0; y < surface.height(); ++y) {
    uint8_t* line = &rows[static_cast<size_t>(surface.height() - 1 - y) * scale * stride];
    const uint8_t* bits = surface.row(y);
    for (int x = 0; x < surface.width(); ++x) {
      if (!((bits[x >> 3] >> (x & 7)) & 1)) continue;
      for (int s = 0; s < scale; ++s) {
        const int px = x * scale + s;
        line[px >> 3] |= static_cast<uint8_t>(0x80 >> (px & 7));
      }
    }
    for (int r = 1; r < scale; ++r) std::memcpy(line + r * stride, line, stride);
  }
  std::string png;
  if (!encode_png_in_memory(rows.data(), static_cast<uint32_t>(w), static_cast<uint32_t>(h), stride,
                            png))
    return false;
  const std::string data = base64_encode(png);
  // The protocol takes at most 4096 bytes of data per command.
  constexpr size_t kChunk = 4096;
  for (size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool more = at + kChunk < data.size();
    out += at == 0 ? "\x1b_Ga=T,f=100,i=1,q=2,C=1," : "\x1b_G";
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
  }
  return true;
}

std::vector<std::string> render_text(const BitSurface& surface, const std::vector<TextCell>& text,
                                     int cell_width, int cell_height, const TerminalSize& size) {
  const int width = surface.width(), height = surface.height();
  const int columns = std::max(size.columns, 1), rows = std::max(size.rows, 1);
  // One character cell of the picture is one of the terminal's (so that text and the
  // pixels around it, a box's edge or the text cursor, stay together), unless the
  // terminal is smaller.
  const int grid_columns = (width + std::max(cell_width, 1) - 1) / std::max(cell_width, 1);
  const int grid_rows = (height + std::max(cell_height, 1) - 1) / std::max(cell_height, 1);
  const int dots_x = std::max(1, std::min({2 * columns, 2 * grid_columns, width}));
  const int dots_y = std::max(1, std::min({4 * rows, 4 * grid_rows, height}));
  const int used_columns = (dots_x + 1) / 2, used_rows = (dots_y + 3) / 4;
  if (width <= 0 || height <= 0) return {};

  // The pixels under text are left out of the dots: the characters stand there.
  BitSurface bits = surface;
  for (const TextCell& t : text) {
    const int x1 = std::max(t.x, 0), x2 = std::min(t.x + cell_width - 1, width - 1);
    for (int y = std::max(t.y, 0); y <= std::min(t.y + cell_height - 1, height - 1); ++y)
      if (x1 <= x2) bits.fill_span(0, FG_MODE_REPLACE, x1, x2, y);
  }

  // Which pixel columns each dot column covers: [first[i], first[i + 1]).
  std::vector<int> first_x(dots_x + 1), first_y(dots_y + 1);
  for (int i = 0; i <= dots_x; ++i) first_x[i] = static_cast<int>(int64_t{i} * width / dots_x);
  for (int j = 0; j <= dots_y; ++j) first_y[j] = static_cast<int>(int64_t{j} * height / dots_y);

  std::vector<std::vector<char32_t>> grid(used_rows, std::vector<char32_t>(used_columns, U' '));
  std::vector<uint8_t> merged(static_cast<size_t>(bits.row_bytes()));
  for (int j = 0; j < dots_y; ++j) {
    // The rows a dot row covers, merged: a bit set in any of them sets the dot.
    std::fill(merged.begin(), merged.end(), 0);
    for (int top = first_y[j]; top < first_y[j + 1]; ++top) {
      const uint8_t* row = bits.row(height - 1 - top);
      for (size_t b = 0; b < merged.size(); ++b) merged[b] |= row[b];
    }
    for (int i = 0; i < dots_x; ++i) {
      bool set = false;
      for (int x = first_x[i]; x < first_x[i + 1] && !set; ++x)
        set = (merged[x >> 3] >> (x & 7)) & 1;
      if (!set) continue;
      char32_t& cell = grid[j / 4][i / 2];
      if (cell == U' ') cell = 0x2800;
      cell |= kBrailleDot[i % 2][j % 4];
    }
  }

  // Text: lines of characters by their y (top first), each placed on the row its
  // centre falls in, or on the row below the line above it when both would share one.
  auto column_of = [&](int x) {
    return static_cast<int>(int64_t{std::clamp(x, 0, width - 1)} * dots_x / width / 2);
  };
  auto row_of = [&](int y) {
    const int from_top = std::clamp(height - 1 - (y + cell_height / 2), 0, height - 1);
    return static_cast<int>(int64_t{from_top} * dots_y / height / 4);
  };
  std::map<int, std::vector<size_t>, std::greater<int>> lines;  // y -> indexes into text
  for (size_t k = 0; k < text.size(); ++k) lines[text[k].y].push_back(k);
  struct Run {
    size_t order;  // drawing order of its first character
    int row, column;
    std::u32string chars;
  };
  std::vector<Run> runs;
  int previous_y = 0, previous_row = -1;
  for (auto& [y, members] : lines) {
    int row = row_of(y);
    if (previous_row >= 0 && row <= previous_row && previous_y - y >= cell_height)
      row = std::min(previous_row + 1, used_rows - 1);
    previous_y = y;
    previous_row = row;
    std::sort(members.begin(), members.end(),
              [&](size_t a, size_t b) { return text[a].x < text[b].x; });
    for (size_t m = 0; m < members.size(); ++m) {
      const TextCell& t = text[members[m]];
      if (m == 0 || t.x != text[members[m - 1]].x + cell_width)
        runs.push_back({members[m], row, column_of(t.x), U""});
      runs.back().order = std::min(runs.back().order, members[m]);
      runs.back().chars += t.c;
    }
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.order < b.order; });
  for (const Run& run : runs) {
    for (size_t k = 0; k < run.chars.size(); ++k) {
      const int column = run.column + static_cast<int>(k);
      if (column >= used_columns) break;
      const char32_t c = run.chars[k];
      // Control characters would move the terminal's cursor: shown as "?".
      grid[run.row][column] = c < 32 || (c >= 127 && c < 160) || c > 0x10FFFF ? U'?' : c;
    }
  }

  std::vector<std::string> out(used_rows);
  for (int r = 0; r < used_rows; ++r)
    for (char32_t c : grid[r]) append_utf8(out[r], c);
  return out;
}
