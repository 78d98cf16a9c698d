// Ellipse arcs: fg_draw_ellipse. An arc becomes a polygon of about one-pixel sides
// drawn by raster_line; on rows a small arc (a marker) is put down through a stamp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "devices/graphics.h"
#include "devices/line_raster.h"
#include "devices/painter.h"
#include "devices/painter_caches.h"
#include "devices/stamp.h"
#include "devices/vector_picture.h"
#include "platform/numeric.h"

using namespace raster;

namespace {

// The polygon of an arc: corners point(0) .. point(pieces) (a full ellipse closes on
// point(0)), drawn piece by piece with each joint pixel drawn once (so that an
// inverted arc has no gaps), clipped to c.
template <typename Corner>
void draw_arc_pieces(Painter& painter, const Corner& point, int pieces, bool full, const Box& c) {
  int px, py;
  point(0, px, py);
  const int first_x = px, first_y = py;
  bool drawn = false;
  // A full ellipse's first point is drawn by the closing piece.
  bool joint_drawn = full;
  for (int k = 1; k <= pieces; ++k) {
    int qx, qy;
    if (full && k == pieces) {
      qx = first_x;
      qy = first_y;
    } else {
      point(k, qx, qy);
    }
    if (qx == px && qy == py) continue;
    Segment piece = {px, py, qx, qy};
    if (clip_line(piece, c)) {
      const bool skip = piece.x1 == px && piece.y1 == py && joint_drawn;
      raster_line(painter, kSolid, piece, skip);
      joint_drawn = piece.x2 == qx && piece.y2 == qy;
    } else {
      joint_drawn = false;
    }
    drawn = true;
    px = qx;
    py = qy;
  }
  if (!drawn && c.contains(first_x, first_y)) painter.pixel(first_x, first_y);
}

// draw_arc_pieces through a stamp of the last arc drawn this way (see ArcStamp).
// False (nothing drawn) when a corner lies outside the clip box or too far from the
// centre x, y for a stamp.
template <typename Corner>
bool draw_arc_stamped(const Painter& painter, const Corner& point, int x, int y, int pieces,
                      bool full, const Box& c) {
  ArcStamp& cache = painter_caches().arc_stamp;
  ArcStamp::Key& key = cache.key;
  key.gather = gathering(painter.op());
  key.full = full;
  key.corners.resize(2 * (static_cast<size_t>(pieces) + 1));
  for (int k = 0; k <= pieces; ++k) {
    int px, py;
    point(k, px, py);
    if (!c.contains(px, py)) return false;
    const int64_t dx = int64_t{px} - x, dy = int64_t{py} - y;
    if (dx < -Stamp::kReach || dx > Stamp::kReach || dy < -Stamp::kReach || dy > Stamp::kReach)
      return false;
    key.corners[2 * static_cast<size_t>(k)] = static_cast<int>(dx);
    key.corners[2 * static_cast<size_t>(k) + 1] = static_cast<int>(dy);
  }
  if (!(key == cache.kept)) {
    cache.stamp.begin();
    {
      Painter scratch(cache.stamp.scratch(), key.gather);
      auto moved = [&](int k, int& px, int& py) {
        px = key.corners[2 * static_cast<size_t>(k)] + Stamp::kOrigin;
        py = key.corners[2 * static_cast<size_t>(k) + 1] + Stamp::kOrigin;
      };
      draw_arc_pieces(scratch, moved, pieces, full, Stamp::scratch_box());
    }
    cache.stamp.keep();
    cache.kept = key;
  }
  cache.stamp.put(painter.op(), painter.rows(), x, y);
  return true;
}

}  // namespace

namespace {

constexpr double kFar = 1.0e9;

// An arc's polygon, worked out from its radii and angles alone: its corners lie at
// the centre plus offsets->dx[k], offsets->dy[k], k = 0 .. pieces, rounded.
struct ArcPolygon {
  bool full = false;
  int pieces = 0;
  const ArcOffsets* offsets = nullptr;
  double rx = 0, ry = 0;
};

ArcPolygon arc_polygon(const EllipseArc& arc) {
  const int start_angle = arc.start_angle, end_angle = arc.end_angle;
  const double rx = std::fabs(static_cast<double>(arc.x_radius));
  const double ry = std::fabs(static_cast<double>(arc.y_radius));
  int64_t sweep = static_cast<int64_t>(end_angle) - start_angle;
  if (sweep < 0) sweep = (sweep % 3600 + 3600) % 3600;
  const bool full = sweep >= 3600;
  if (full) sweep = 3600;

  // The arc becomes a polygon of about one-pixel sides, drawn piece by piece with
  // each joint pixel drawn once (so that an inverted arc has no gaps).
  constexpr double kPi = 3.14159265358979323846;
  const double length = std::max(rx, ry) * 2.0 * kPi * static_cast<double>(sweep) / 3600.0;
  const int pieces = static_cast<int>(std::clamp(std::ceil(length), 1.0, 8192.0));
  ArcOffsets& offsets = painter_caches().arc_offsets;
  if (offsets.rx != rx || offsets.ry != ry || offsets.start_angle != start_angle ||
      offsets.sweep != sweep || offsets.pieces != pieces) {
    offsets.rx = rx;
    offsets.ry = ry;
    offsets.start_angle = start_angle;
    offsets.sweep = sweep;
    offsets.pieces = pieces;
    offsets.dx.resize(static_cast<size_t>(pieces) + 1);
    offsets.dy.resize(static_cast<size_t>(pieces) + 1);
    for (int k = 0; k <= pieces; ++k) {
      const double tenths = start_angle + static_cast<double>(sweep) * k / pieces;
      const double a = tenths * kPi / 1800.0;
      offsets.dx[static_cast<size_t>(k)] = rx * std::cos(a);
      offsets.dy[static_cast<size_t>(k)] = ry * std::sin(a);
    }
  }
  return {full, pieces, &offsets, rx, ry};
}

}  // namespace

void fg_draw_ellipse(Colour colour, PixelMode mode, const EllipseArc& arc, const Box& clip) {
  const auto note = vector_note_draw_ellipse(colour, mode, arc, clip);
  Box c;
  if (!fg_graphics.device || !cut_to_display(clip, c)) return;
  const int x = arc.x, y = arc.y;
  const ArcPolygon polygon = arc_polygon(arc);
  const ArcOffsets& offsets = *polygon.offsets;
  const int pieces = polygon.pieces;
  const bool full = polygon.full;
  auto point = [&](int k, int& px, int& py) {
    const auto i = static_cast<size_t>(k);
    px = static_cast<int>(std::clamp(round_half_away(x + offsets.dx[i]), -kFar, kFar));
    py = static_cast<int>(std::clamp(round_half_away(y + offsets.dy[i]), -kFar, kFar));
  };

  Painter painter(colour, mode);
  if (painter.rows() && painter.op() != BitOp::none && polygon.rx <= Stamp::kReach &&
      polygon.ry <= Stamp::kReach && draw_arc_stamped(painter, point, x, y, pieces, full, c))
    return;
  draw_arc_pieces(painter, point, pieces, full, c);
}

namespace raster {

bool ellipse_stamp(const EllipseArc& arc, Stamp& stamp, Box& reach) {
  const ArcPolygon polygon = arc_polygon(arc);
  if (polygon.rx > Stamp::kReach || polygon.ry > Stamp::kReach) return false;
  const ArcOffsets& offsets = *polygon.offsets;
  // A corner rounds the same way at every centre unless its offset lies next to half
  // a pixel, where the sum with the centre may round either way.
  auto rounded = [](double d, int& out) {
    const double fraction = std::fabs(d - std::floor(d));
    if (std::fabs(fraction - 0.5) < 1e-6) return false;
    out = static_cast<int>(round_half_away(d));
    return true;
  };
  const size_t corners = static_cast<size_t>(polygon.pieces) + 1;
  std::vector<int> cx(corners), cy(corners);
  reach = {0, 0, 0, 0};
  for (size_t k = 0; k < corners; ++k) {
    if (!rounded(offsets.dx[k], cx[k]) || !rounded(offsets.dy[k], cy[k])) return false;
    if (std::abs(cx[k]) > Stamp::kReach || std::abs(cy[k]) > Stamp::kReach) return false;
    reach = {std::min(reach.x1, cx[k]), std::min(reach.y1, cy[k]), std::max(reach.x2, cx[k]),
             std::max(reach.y2, cy[k])};
  }
  stamp.begin();
  {
    Painter scratch(stamp.scratch(), BitOp::set);
    auto moved = [&](int k, int& px, int& py) {
      px = cx[static_cast<size_t>(k)] + Stamp::kOrigin;
      py = cy[static_cast<size_t>(k)] + Stamp::kOrigin;
    };
    draw_arc_pieces(scratch, moved, polygon.pieces, polygon.full, Stamp::scratch_box());
  }
  stamp.keep();
  return true;
}

}  // namespace raster
