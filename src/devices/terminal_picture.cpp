#include "devices/terminal_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "devices/png.h"
#include "devices/sixel_library.h"
#include "platform/utf8.h"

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

// Braille dot bits by (column, row) within a character: dots 1-2-3-7 down the left,
// 4-5-6-8 down the right.
constexpr uint8_t kBrailleDot[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

}  // namespace

TerminalSize bounded_terminal_size(TerminalSize size) {
  size.columns = std::clamp(size.columns, 1, kLargestTerminalCells);
  size.rows = std::clamp(size.rows, 1, kLargestTerminalCells);
  for (int* v :
       {&size.pixel_width, &size.pixel_height, &size.graphics_width, &size.graphics_height})
    *v = std::clamp(*v, 0, kLargestTerminalPixels);
  return size;
}

PictureFit terminal_picture_fit(int width, int height, const TerminalSize& reported) {
  if (width <= 0 || height <= 0) return {std::max(width, 0), std::max(height, 0), 1};
  const TerminalSize size = bounded_terminal_size(reported);
  const bool area_known = size.pixel_width > 0 && size.pixel_height > 0;
  int room_width = kLargestTerminalPixels, room_height = kLargestTerminalPixels;
  if (area_known) {
    // Whole character cells (some terminals count their border in the area), all
    // rows but the last.
    room_width = size.pixel_width / size.columns * size.columns;
    room_height = size.pixel_height / size.rows * (size.rows - 1);
  }
  if (size.graphics_width > 0) room_width = std::min(room_width, size.graphics_width);
  if (size.graphics_height > 0) room_height = std::min(room_height, size.graphics_height);
  room_width = std::max(room_width, 1);
  room_height = std::max(room_height, 1);
  if (width <= room_width && height <= room_height) {
    // Enlarged only where the terminal has said how much room it has.
    const int scale = area_known ? std::min(room_width / width, room_height / height) : 1;
    return {width * scale, height * scale, scale};
  }
  // Smaller: the side that meets its edge first fills the room, the other keeps the
  // picture's proportions.
  if (int64_t{room_width} * height <= int64_t{room_height} * width) {
    const int64_t h = std::max<int64_t>(1, int64_t{height} * room_width / width);
    return {room_width, static_cast<int>(h), 0};
  }
  const int64_t w = std::max<int64_t>(1, int64_t{width} * room_height / height);
  return {static_cast<int>(w), room_height, 0};
}

namespace {

// Along one axis, the output pixels each surface pixel lies in and how much of it:
// a surface pixel is `out` units long and an output pixel `in` units, so both cover
// in x out units. Pixel i's shares are entries [first[i], first[i + 1]).
struct AxisShares {
  std::vector<int> first;
  std::vector<std::pair<int, uint32_t>> shares;  // (output pixel, units)
};

AxisShares axis_shares(int in, int out) {
  AxisShares a;
  a.first.reserve(static_cast<size_t>(in) + 1);
  for (int i = 0; i < in; ++i) {
    a.first.push_back(static_cast<int>(a.shares.size()));
    const int64_t from = int64_t{i} * out, to = from + out;
    for (int64_t o = from / in; o < out && o * in < to; ++o) {
      const int64_t overlap = std::min(to, (o + 1) * in) - std::max(from, o * in);
      if (overlap > 0) a.shares.emplace_back(static_cast<int>(o), static_cast<uint32_t>(overlap));
    }
  }
  a.first.push_back(static_cast<int>(a.shares.size()));
  return a;
}

// Grey level 0 to 15 for a covered share of 0 to 4096 (of 4096): the share is light,
// the level its display value (gamma 2.2).
const std::vector<unsigned char>& level_of_share() {
  static const std::vector<unsigned char> table = [] {
    std::vector<unsigned char> t(4097);
    for (int i = 0; i <= 4096; ++i)
      t[i] = static_cast<unsigned char>(std::lround(15.0 * std::pow(i / 4096.0, 1 / 2.2)));
    return t;
  }();
  return table;
}

}  // namespace

std::vector<unsigned char> averaged_grey_levels(const BitSurface& surface, int width, int height) {
  const int in_width = surface.width(), in_height = surface.height();
  if (width <= 0 || height <= 0 || in_width <= 0 || in_height <= 0) return {};
  const AxisShares across = axis_shares(in_width, width), down = axis_shares(in_height, height);
  // Covered units of each output pixel, out of in_width x in_height.
  std::vector<uint32_t> covered(static_cast<size_t>(width) * height, 0);
  std::vector<uint32_t> line(static_cast<size_t>(width));
  for (int top = 0; top < in_height; ++top) {
    const uint8_t* bits = surface.row(in_height - 1 - top);
    bool any = false;
    for (int b = 0; b < surface.row_bytes(); ++b) {
      if (!bits[b]) continue;
      if (!any) std::fill(line.begin(), line.end(), 0);
      any = true;
      for (int x = b * 8; x < std::min(b * 8 + 8, in_width); ++x) {
        if (!((bits[b] >> (x & 7)) & 1)) continue;
        for (int k = across.first[x]; k < across.first[x + 1]; ++k)
          line[across.shares[k].first] += across.shares[k].second;
      }
    }
    if (!any) continue;
    for (int k = down.first[top]; k < down.first[top + 1]; ++k) {
      uint32_t* row = &covered[static_cast<size_t>(down.shares[k].first) * width];
      const uint32_t units = down.shares[k].second;
      for (int x = 0; x < width; ++x) row[x] += line[x] * units;
    }
  }
  const std::vector<unsigned char>& level = level_of_share();
  const uint64_t whole =
      uint64_t{static_cast<uint32_t>(in_width)} * static_cast<uint32_t>(in_height);
  std::vector<unsigned char> levels(covered.size());
  for (size_t i = 0; i < covered.size(); ++i)
    levels[i] = level[std::min<uint64_t>(4096, (uint64_t{covered[i]} * 4096 + whole / 2) / whole)];
  return levels;
}

bool encode_sixel(const BitSurface& surface, const PictureFit& fit, std::string& out) {
  const SixelLibrary* sixel = sixel_functions();
  if (!sixel || surface.width() <= 0 || surface.height() <= 0 || fit.width <= 0 || fit.height <= 0)
    return false;
  const bool grey = fit.scale < 1;
  std::vector<unsigned char> pixels = grey ? averaged_grey_levels(surface, fit.width, fit.height)
                                           : scaled_indices(surface, fit.scale);
  // Black and white, or sixteen greys from black to white.
  const int colours = grey ? 16 : 2;
  unsigned char palette[16 * 3];
  for (int i = 0; i < colours; ++i)
    palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] =
        static_cast<unsigned char>(255 * i / (colours - 1));
  sixel_output* output = nullptr;
  sixel_dither* dither = nullptr;
  bool ok = sixel->output_new(&output, append_output, &out, nullptr) == 0 &&
            sixel->dither_new(&dither, colours, nullptr) == 0;
  if (ok) {
    sixel->output_set_encode_policy(output, SIXEL_POLICY_FAST);
    sixel->dither_set_palette(dither, palette);
    sixel->dither_set_pixelformat(dither, SIXEL_PALETTE_8BIT);
    ok = sixel->encode(pixels.data(), fit.width, fit.height, 1, dither, output) == 0;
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

bool encode_kitty(const BitSurface& surface, const PictureFit& fit, std::string& out) {
  const int w = fit.width, h = fit.height, scale = fit.scale;
  if (w <= 0 || h <= 0 || surface.width() <= 0 || surface.height() <= 0) return false;
  std::vector<uint8_t> rows;
  size_t stride = 0;
  int depth = 1;
  if (scale < 1) {
    // Grey levels, four bits a pixel.
    depth = 4;
    stride = (static_cast<size_t>(w) + 1) / 2;
    rows.assign(stride * static_cast<size_t>(h), 0);
    const std::vector<unsigned char> levels = averaged_grey_levels(surface, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        rows[static_cast<size_t>(y) * stride + x / 2] |=
            static_cast<uint8_t>(levels[static_cast<size_t>(y) * w + x] << (x % 2 ? 0 : 4));
  } else {
    stride = (static_cast<size_t>(w) + 7) / 8;
    rows.assign(stride * static_cast<size_t>(h), 0);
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
  }
  std::string png;
  if (!encode_png_in_memory(rows.data(), static_cast<uint32_t>(w), static_cast<uint32_t>(h), stride,
                            png, depth))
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

namespace {

// How the picture maps onto the terminal's characters: dots_x x dots_y braille dots
// over width x height pixels, in columns x rows characters.
struct TextGrid {
  int width, height;
  int cell_width, cell_height;
  int dots_x, dots_y;
  int columns, rows;
  int cell_scale;  // characters across (and down) a cell of the picture; 1 when fewer

  TextGrid(int w, int h, int cw, int ch, int dx, int dy, int k)
      : width(w),
        height(h),
        cell_width(cw),
        cell_height(ch),
        dots_x(dx),
        dots_y(dy),
        columns((dx + 1) / 2),
        rows((dy + 3) / 4),
        cell_scale(k) {}

  // The column of pixel x, and the column after a span ending before pixel x_end.
  int column_of(int x) const {
    return static_cast<int>(int64_t{std::clamp(x, 0, width - 1)} * dots_x / width / 2);
  }
  int column_after(int x_end) const {
    const int64_t dots = int64_t{std::clamp(x_end, 0, width)} * dots_x / width;
    return std::min(columns, static_cast<int>((dots + 1) / 2));
  }
  // The row in which the middle of a character cell with its lower edge at y falls.
  int row_of(int y) const {
    const int from_top = std::clamp(height - 1 - (y + cell_height / 2), 0, height - 1);
    return static_cast<int>(int64_t{from_top} * dots_y / height / 4);
  }
};

// Control characters would move the terminal's cursor: shown as "?".
char32_t shown_character(char32_t c) {
  return c < 32 || (c >= 127 && c < 160) || c > 0x10FFFF ? U'?' : c;
}

// Writes the text into `chars` (rows x columns of `grid`); returns how many of its
// characters (blanks aside) are cut off at the right edge or written over by other
// text.
int place_text(const std::vector<TextCell>& text, const TextGrid& grid,
               std::vector<std::vector<char32_t>>& chars) {
  // Lines of characters by their y (top first), each placed on the row its middle
  // falls in, or on the row below the line above it when both would share one.
  std::map<int, std::vector<size_t>, std::greater<int>> lines;  // y -> indexes into text
  for (size_t k = 0; k < text.size(); ++k) lines[text[k].y].push_back(k);
  struct Run {
    size_t order;  // drawing order of its first character
    int row, x;    // x of its first character
    std::u32string chars;
  };
  std::vector<Run> runs;
  int previous_y = 0, previous_row = -1;
  for (auto& [y, members] : lines) {
    int row = grid.row_of(y);
    if (previous_row >= 0 && row <= previous_row && previous_y - y >= grid.cell_height)
      row = std::min(previous_row + 1, grid.rows - 1);
    previous_y = y;
    previous_row = row;
    std::sort(members.begin(), members.end(),
              [&](size_t a, size_t b) { return text[a].x < text[b].x; });
    for (size_t m = 0; m < members.size(); ++m) {
      const TextCell& t = text[members[m]];
      if (m == 0 || t.x != text[members[m - 1]].x + grid.cell_width)
        runs.push_back({members[m], row, t.x, U""});
      runs.back().order = std::min(runs.back().order, members[m]);
      runs.back().chars += t.c;
    }
  }
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.order < b.order; });

  // Which run wrote each character (-1 none), to count text written over.
  std::vector<std::vector<int>> owner(chars.size(), std::vector<int>(grid.columns, -1));
  int lost = 0;
  auto put = [&](int run, int row, int column, char32_t c) {
    if (column >= grid.columns) {
      lost += c != U' ';
      return;
    }
    char32_t& cell = chars[row][column];
    int& by = owner[row][column];
    if (by >= 0 && by != run && cell != U' ') ++lost;
    cell = c;
    by = run;
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    const int index = static_cast<int>(r);
    const int length = static_cast<int>(run.chars.size());
    // The run's cells are blank but for its phrases (words with single blanks between
    // them, read together); each phrase starts at its first character's place, or
    // after the phrase before it with the blanks between kept where the terminal is
    // too small for that. Where a cell takes several characters, a phrase takes less
    // room than its cells, and columns of a menu still start where their cells do.
    const int first = grid.column_of(run.x);
    const int after = grid.cell_scale > 1 ? grid.column_after(run.x + length * grid.cell_width)
                                          : std::min(first + length, grid.columns);
    for (int column = first; column < after; ++column) put(index, run.row, column, U' ');
    int next = first;
    for (int k = 0; k < length;) {
      int blanks = 0;
      while (k < length && run.chars[k] == U' ') ++k, ++blanks;
      if (k == length) break;
      int column = std::max(grid.column_of(run.x + k * grid.cell_width), next + blanks);
      for (; k < length; ++k) {
        const bool single_blank =
            run.chars[k] == U' ' && k + 1 < length && run.chars[k + 1] != U' ';
        if (run.chars[k] == U' ' && !single_blank) break;
        put(index, run.row, column++, shown_character(run.chars[k]));
      }
      next = column;
    }
  }
  return lost;
}

}  // namespace

TextPicture render_text(const BitSurface& surface, const std::vector<TextCell>& text,
                        int cell_width, int cell_height, const TerminalSize& reported) {
  TextPicture picture;
  const int width = surface.width(), height = surface.height();
  if (width <= 0 || height <= 0) return picture;
  const TerminalSize size = bounded_terminal_size(reported);
  cell_width = std::max(cell_width, 1);
  cell_height = std::max(cell_height, 1);
  const int grid_columns = (width + cell_width - 1) / cell_width;
  const int grid_rows = (height + cell_height - 1) / cell_height;
  // k x k characters for each cell of the picture, as many as the terminal holds and
  // no more than gives each dot a pixel: text and the pixels around it, a box's edge
  // or the text cursor, stay together. Fewer than one a cell when the terminal is
  // smaller.
  const int fits = std::min(size.columns / grid_columns, size.rows / grid_rows);
  const int k = std::max(1, std::min({fits, width / (2 * grid_columns), height / (4 * grid_rows)}));
  picture.cell_scale = fits >= 1 ? k : 0;
  const TextGrid grid(width, height, cell_width, cell_height,
                      std::max(1, std::min({2 * size.columns, 2 * k * grid_columns, width})),
                      std::max(1, std::min({4 * size.rows, 4 * k * grid_rows, height})),
                      picture.cell_scale > 1 ? k : 1);
  const int dots_x = grid.dots_x, dots_y = grid.dots_y;

  // The pixels under text are left out of the dots: the characters stand there.
  BitSurface bits = surface;
  for (const TextCell& t : text) {
    const int x1 = std::max(t.x, 0), x2 = std::min(t.x + cell_width - 1, width - 1);
    for (int y = std::max(t.y, 0); y <= std::min(t.y + cell_height - 1, height - 1); ++y)
      if (x1 <= x2) bits.fill_span(Colour::background, PixelMode::replace, x1, x2, y);
  }

  // Which pixel columns each dot column covers: [first[i], first[i + 1]).
  std::vector<int> first_x(dots_x + 1), first_y(dots_y + 1);
  for (int i = 0; i <= dots_x; ++i) first_x[i] = static_cast<int>(int64_t{i} * width / dots_x);
  for (int j = 0; j <= dots_y; ++j) first_y[j] = static_cast<int>(int64_t{j} * height / dots_y);

  std::vector<std::vector<char32_t>> chars(grid.rows, std::vector<char32_t>(grid.columns, U' '));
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
      char32_t& cell = chars[j / 4][i / 2];
      if (cell == U' ') cell = 0x2800;
      cell |= kBrailleDot[i % 2][j % 4];
    }
  }

  const int lost = place_text(text, grid, chars);
  if (lost > 0 && picture.cell_scale == 0) {
    // Only what the squeeze loses counts: text that overlaps in the picture itself
    // overlaps at any size.
    const TextGrid whole(width, height, cell_width, cell_height,
                         std::max(1, std::min(2 * grid_columns, width)),
                         std::max(1, std::min(4 * grid_rows, height)), 1);
    std::vector<std::vector<char32_t>> scratch(whole.rows,
                                               std::vector<char32_t>(whole.columns, U' '));
    picture.lost_characters = std::max(0, lost - place_text(text, whole, scratch));
  }

  picture.rows.resize(grid.rows);
  for (int r = 0; r < grid.rows; ++r)
    for (char32_t c : chars[r]) append_utf8(picture.rows[r], c);
  return picture;
}

std::vector<std::string> larger_terminal_notice(int columns, int rows, const TerminalSize& size) {
  const TerminalSize bounded = bounded_terminal_size(size);
  const std::string text = "The chart needs a terminal of at least " + std::to_string(columns) +
                           " x " + std::to_string(rows) + " characters; this one is " +
                           std::to_string(bounded.columns) + " x " + std::to_string(bounded.rows) +
                           ". Please make it larger.";
  // Words wrapped to the terminal's width (a word longer than a line is split).
  const size_t width = static_cast<size_t>(bounded.columns);
  std::vector<std::string> lines(1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    while (!word.empty()) {
      std::string& line = lines.back();
      const size_t need = line.empty() ? word.size() : line.size() + 1 + word.size();
      if (need <= width) {
        if (!line.empty()) line += ' ';
        line += word;
        word.clear();
      } else if (line.empty()) {
        line = word.substr(0, width);
        word.erase(0, width);
        lines.emplace_back();
      } else {
        lines.emplace_back();
      }
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}
