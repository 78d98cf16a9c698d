#include "devices/line_runs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "devices/painter_caches.h"

namespace raster {

namespace {

// The spots of `pattern`: a line style's kept table, else the last other pattern's,
// made again when the pattern is not the one they were made for.
const PatternSpots& spots_of(unsigned pattern) {
  PatternSpotTables& tables = painter_caches().spots;
  if (tables.last && tables.last->pattern == pattern) return *tables.last;
  PatternSpots* spots = &tables.other;
  for (size_t s = 0; s < 9; ++s)
    if (FG_LINE_STYLE_MASKS[s] == pattern) spots = &tables.style[s];
  tables.last = spots;
  if (spots->pattern != pattern) {
    spots->pattern = pattern;
    spots->count = std::popcount(pattern & 0xFFFFu);
    for (int r = 0; r < 16; ++r) {
      int k = 0;
      for (int j = 0; j < 16; ++j)
        if ((pattern >> (15 - ((r + j) & 15))) & 1u) spots->spot[r][k++] = static_cast<uint8_t>(j);
    }
  }
  return *spots;
}

// The first `left` pixels of a group of 16 in column byte/bit from row y, going sy,
// drawn where `spot` (n entries) says.
template <BitOp Op>
inline void spot_pixels(uint8_t* const* rows, int y, int sy, int byte, unsigned bit,
                        const uint8_t* spot, int n, int left) {
  for (int k = 0; k < n && spot[k] < left; ++k) apply_bits<Op>(rows[y + spot[k] * sy][byte], bit);
}

// One whole group of 16 pixels of a column in a pattern known when compiled, starting
// at its bit 15: the drawn pixels written one after another, with no loop or test.
template <BitOp Op, uint16_t Pattern, int Sy>
void pattern_group(uint8_t* const* at, int byte, unsigned bit) {
  [&]<int... J>(std::integer_sequence<int, J...>) {
    ((((Pattern >> (15 - J)) & 1u) ? apply_bits<Op>(at[J * Sy][byte], bit) : void()), ...);
  }
  (std::make_integer_sequence<int, 16>{});
}

using GroupWriter = void (*)(uint8_t* const*, int, unsigned);

template <BitOp Op, int Sy, size_t... S>
constexpr std::array<GroupWriter, 9> group_writers(std::index_sequence<S...>) {
  return {&pattern_group<Op, FG_LINE_STYLE_MASKS[S], Sy>...};
}

// The group writer of a line style's pattern going up (sy = 1) or down; null for a
// pattern of no line style.
template <BitOp Op>
GroupWriter group_writer(unsigned pattern, int sy) {
  static constexpr auto up = group_writers<Op, 1>(std::make_index_sequence<9>{});
  static constexpr auto down = group_writers<Op, -1>(std::make_index_sequence<9>{});
  for (size_t s = 0; s < 9; ++s)
    if (FG_LINE_STYLE_MASKS[s] == pattern) return sy > 0 ? up[s] : down[s];
  return nullptr;
}

// Pixels y, y + sy, ... (count of them) of column x, the first taking pattern bit
// 15 - turn: up to the next group start and after the last whole group as `spots`
// says, whole groups by the pattern's own writer when it has one.
template <BitOp Op>
void pattern_column(uint8_t* const* rows, int x, int y, int sy, int count,
                    const PatternSpots& spots, int turn, GroupWriter whole_group) {
  const int byte = x >> 3;
  const unsigned bit = 1u << (x & 7);
  const int n = spots.count;
  int left = count;
  if (turn != 0) {
    const int head = std::min(16 - turn, left);
    spot_pixels<Op>(rows, y, sy, byte, bit, spots.spot[turn], n, head);
    y += head * sy;
    left -= head;
  }
  for (; left >= 16; left -= 16, y += 16 * sy) {
    if (whole_group)
      whole_group(rows + y, byte, bit);
    else
      spot_pixels<Op>(rows, y, sy, byte, bit, spots.spot[0], n, 16);
  }
  spot_pixels<Op>(rows, y, sy, byte, bit, spots.spot[0], n, left);
}

}  // namespace

template <BitOp Op>
void walk_rows(Painter& painter, uint8_t* const* rows, uint16_t pattern, const Segment& l,
               bool skip_first) {
  if (!skip_first && flat_runs<Op>(painter, rows, pattern, l)) return;
  LineRuns runs(l);
  if (skip_first) {
    if (runs.remaining() == 1) return;
    runs.skip_pixel();
  }
  const bool solid = pattern == kSolid;
  const int step = runs.along_step();
  int turn = 0;  // the next pixel takes pattern bit 15 - turn
  if (runs.steep()) {
    const PatternSpots* spots = solid ? nullptr : &spots_of(pattern);
    const GroupWriter whole_group = spots ? group_writer<Op>(pattern, step) : nullptr;
    while (runs.remaining() > 0) {
      const int run = runs.run(), x = runs.across(), y = runs.along();
      if (solid)
        painter.column(x, step > 0 ? y : y - run + 1, step > 0 ? y + run - 1 : y);
      else
        pattern_column<Op>(rows, x, y, step, run, *spots, turn, whole_group);
      runs.advance(run);
      turn = (turn + run) & 15;
    }
    return;
  }
  const uint64_t repeated = row_sequence(pattern, step) * uint64_t{0x0001000100010001u};
  while (runs.remaining() > 0) {
    const int run = runs.run(), x = runs.along(), y = runs.across();
    const int lo = step > 0 ? x : x - run + 1, hi = step > 0 ? x + run - 1 : x;
    if (solid)
      painter.span(lo, hi, y);
    else
      pattern_row<Op>(rows[y], lo, hi, repeated, row_origin(x, step, turn));
    runs.advance(run);
    turn = (turn + run) & 15;
  }
}

template void walk_rows<BitOp::clear>(Painter&, uint8_t* const*, uint16_t, const Segment&, bool);
template void walk_rows<BitOp::set>(Painter&, uint8_t* const*, uint16_t, const Segment&, bool);
template void walk_rows<BitOp::invert>(Painter&, uint8_t* const*, uint16_t, const Segment&, bool);

}  // namespace raster
