// Vector pictures. While one is being recorded, the drawing routines (fg_fill_box,
// fg_draw_line, fg_draw_string, ...) note each operation here, as shapes, before they
// put its pixels on the device as always: the recording holds the same picture as the
// pixels, operation by operation in drawing order, with lines, boxes, ellipses, hatch
// patterns and text kept as what they are. The SVG and PDF writers turn a recording
// into a file. When nothing is recorded (every other run) each routine pays one test of
// a null pointer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/graphics.h"

namespace vector_picture {

// What an operation does to the pixels it covers: set them (ink, black in pictures),
// clear them (paper, white) or invert them (exclusive or with the foreground).
enum class Paint : uint8_t { ink, paper, invert };

enum class Kind : uint8_t {
  rect,     // the pixels of `box` (corner order)
  line,     // `line`, between pixel centres, in line style `style`
  ellipse,  // `arc`, its outline, cut to `box` when `clipped`
  region,   // regions[index]: the pixels a flood fill filled
  pattern,  // patterns[index] repeated over the pixels of `box`
  text,     // texts[index] from box.x1,y1 in `rotation`, cut to `box2` when `clipped`
};

struct Item {
  Kind kind = Kind::rect;
  Paint paint = Paint::ink;
  uint8_t style = 0;     // line: line style 0..8
  uint8_t rotation = 0;  // text: 0 rightward, 1 upward, 2 leftward, 3 downward
  bool clipped = false;
  uint32_t index = 0;
  Box box;
  Box box2;
  Segment line;
  EllipseArc arc;
};

// One run of pixels of a row: x1..x2 of row y.
struct Span {
  int y = 0, x1 = 0, x2 = 0;
};

// An 8 x 8 pattern: byte (x mod 8) is a column, bit 0x80 >> (y mod 8) a pixel, where
// x and y are display coordinates.
using Pattern = std::array<uint8_t, 8>;

// The character cell's text as the picture shows it.
struct TextMetrics {
  int cell_width = 9, cell_height = 14;
  int columns = 8;         // glyph pixels across, from the left of the cell
  double baseline = 3;     // from the bottom of the cell up to the glyphs' baseline
  double cap_height = 10;  // height of a capital letter, in pixels
};

struct Recording {
  int width = 0, height = 0;  // the display's pixels
  TextMetrics text;
  std::vector<Item> items;
  std::vector<Pattern> patterns;
  std::vector<std::string> texts;  // UTF-8, one string per text item
  std::vector<std::vector<Span>> regions;
  std::string title;     // the picture's title (the chart's main title)
  std::string subtitle;  // a second line of it, may be empty
};

// Notes while a picture is recorded. Each noting routine returns a Note that keeps the
// recorder quiet while it lives, so that the drawing routine's own calls of other
// drawing routines (a box's edges drawn as lines) are not noted twice.
class Recorder;

class Note {
 public:
  Note() = default;
  explicit Note(int* quiet) : quiet_(quiet) { ++*quiet_; }
  ~Note() {
    if (quiet_) --*quiet_;
  }
  Note(const Note&) = delete;
  Note& operator=(const Note&) = delete;

 private:
  int* quiet_ = nullptr;
};

class Recorder {
 public:
  // Starts recording the current device's display (a device must be running).
  Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  Recording& recording() { return recording_; }

  Note fill_box(Colour colour, PixelMode mode, const Box& box);
  Note fill_columns(Colour colour, PixelMode mode, int x0, const int* low, const int* high,
                    int count);
  Note draw_box(Colour colour, PixelMode mode, LineStyle line_style, const Box& box,
                const Box& clip);
  Note draw_line(Colour colour, PixelMode mode, LineStyle line_style, const Segment& line,
                 const Box& clip);
  Note draw_lines(Colour colour, PixelMode mode, const StyledLine* lines, size_t count,
                  const Box& clip);
  Note draw_ellipse(Colour colour, PixelMode mode, const EllipseArc& arc, const Box& clip);
  Note flood_fill(int x, int y, Colour fill_colour, Colour boundary_colour);
  Note draw_string(Colour colour, PixelMode mode, int rotation, int x, int y, const char* text,
                   const Box& clip);
  Note write_pixel(Colour colour, PixelMode mode, int x, int y);
  Note restore(const SavedArea* area);
  Note fill_pattern(Colour colour, PixelMode mode, const Box& box, const uint8_t pattern[8]);

 private:
  bool quiet() const { return quiet_ > 0; }
  // The paint of colour and mode; false for a pair that changes no pixel.
  bool paint_of(Colour colour, PixelMode mode, Paint& paint) const;
  void add_rect(Paint paint, const Box& box);
  void add_line(Paint paint, LineStyle line_style, const Segment& line, const Box& cut_clip);

  Recording recording_;
  int quiet_ = 0;
  std::vector<std::vector<std::pair<int, int>>> filled_;  // flood fill's visited spans by row
};

// `text` as the picture's text shows it: each UTF-8 sequence one character, any other
// byte its Latin-1 character, control characters U+FFFD; always valid UTF-8.
std::string shown_text(std::string_view text);

}  // namespace vector_picture

// The notes the drawing routines take at their start (see Recorder).
inline vector_picture::Note vector_note_fill_box(Colour colour, PixelMode mode, const Box& box) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->fill_box(colour, mode, box) : vector_picture::Note();
}
inline vector_picture::Note vector_note_fill_columns(Colour colour, PixelMode mode, int x0,
                                                     const int* low, const int* high, int count) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->fill_columns(colour, mode, x0, low, high, count)
                  : vector_picture::Note();
}
inline vector_picture::Note vector_note_draw_box(Colour colour, PixelMode mode,
                                                 LineStyle line_style, const Box& box,
                                                 const Box& clip) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->draw_box(colour, mode, line_style, box, clip)
                  : vector_picture::Note();
}
inline vector_picture::Note vector_note_draw_line(Colour colour, PixelMode mode,
                                                  LineStyle line_style, const Segment& line,
                                                  const Box& clip) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->draw_line(colour, mode, line_style, line, clip)
                  : vector_picture::Note();
}
inline vector_picture::Note vector_note_draw_lines(Colour colour, PixelMode mode,
                                                   const StyledLine* lines, size_t count,
                                                   const Box& clip) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->draw_lines(colour, mode, lines, count, clip) : vector_picture::Note();
}
inline vector_picture::Note vector_note_draw_ellipse(Colour colour, PixelMode mode,
                                                     const EllipseArc& arc, const Box& clip) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->draw_ellipse(colour, mode, arc, clip) : vector_picture::Note();
}
inline vector_picture::Note vector_note_flood_fill(int x, int y, Colour fill_colour,
                                                   Colour boundary_colour) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->flood_fill(x, y, fill_colour, boundary_colour)
                  : vector_picture::Note();
}
inline vector_picture::Note vector_note_draw_string(Colour colour, PixelMode mode, int rotation,
                                                    int x, int y, const char* text,
                                                    const Box& clip) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->draw_string(colour, mode, rotation, x, y, text, clip)
                  : vector_picture::Note();
}
inline vector_picture::Note vector_note_write_pixel(Colour colour, PixelMode mode, int x, int y) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->write_pixel(colour, mode, x, y) : vector_picture::Note();
}
inline vector_picture::Note vector_note_restore(const SavedArea* area) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->restore(area) : vector_picture::Note();
}
// A fill of `box` (cut to the display) with an 8 x 8 pattern (see Pattern) in `colour`
// and `mode`, which the caller then puts down pixel by pixel itself.
inline vector_picture::Note vector_note_fill_pattern(Colour colour, PixelMode mode, const Box& box,
                                                     const uint8_t pattern[8]) {
  vector_picture::Recorder* const recorder = fg_graphics.recorder;
  return recorder ? recorder->fill_pattern(colour, mode, box, pattern) : vector_picture::Note();
}
