// The graphics layer: one current device and the generic drawing routines every
// device shares. Coordinates are int pixels, origin bottom left, y upward; boxes and
// lines are inclusive (x1, y1, x2, y2). Devices supply start, shut-down, read pixel
// and write pixel (and may supply faster row fills); everything else is done here.
// Knows nothing of charts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class KeySource;

struct Box {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const Box&) const = default;
  // Pixels across and up, both edges counted (for a box in corner order).
  int width() const { return x2 - x1 + 1; }
  int height() const { return y2 - y1 + 1; }
  // True when the box (in corner order) holds no pixel.
  bool empty() const { return x1 > x2 || y1 > y2; }
  // True when (x, y) lies inside the box (in corner order), edges included.
  bool contains(int64_t x, int64_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  // The pixels of both boxes (each in corner order); empty() when they do not meet.
  Box intersected(const Box& o) const {
    return {x1 > o.x1 ? x1 : o.x1, y1 > o.y1 ? y1 : o.y1, x2 < o.x2 ? x2 : o.x2,
            y2 < o.y2 ? y2 : o.y2};
  }
};

// A pixel's colour. Every device shows two, the background (0) and the foreground (1);
// writing any other value changes nothing. The numbers are those of saved areas and of
// the one-bit rows.
enum class Colour : int { background = 0, foreground = 1 };

// A line between two pixels, both ends included: from (x1, y1) to (x2, y2).
struct Segment {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const Segment&) const = default;
};

// Pixel modes: replace (mode 0), or invert (exclusive or, mode 3).
enum class PixelMode : int { replace = 0, invert = 3 };

// Line styles 0 to 8: 0 is solid, 1 to 8 the dashed patterns below, in that order. A
// style outside 0..8 draws solid.
enum class LineStyle : int { solid = 0 };

// 16-bit on/off patterns of line styles 0..8, most significant bit first.
inline constexpr uint16_t FG_LINE_STYLE_MASKS[9] = {0xFFFF, 0xFFC0, 0x8888, 0xE4E4, 0xF0F0,
                                                    0xFF24, 0xCCCC, 0xAAAA, 0x8080};

// An upright character drawn by fg_draw_string: its code point (U+FFFD for a byte that
// is no UTF-8) and the lower-left corner of its cell.
struct TextCell {
  int x = 0, y = 0;
  char32_t c = 0;
  bool operator==(const TextCell&) const = default;
};

// A pixel device. read_pixel/write_pixel get coordinates inside the display box.
class Device {
 public:
  virtual ~Device() = default;
  virtual Colour read_pixel(int x, int y) = 0;
  virtual void write_pixel(Colour colour, PixelMode mode, int x, int y) = 0;
  // Fills pixels x1..x2 (x1 <= x2, all inside the display) of row y; the default
  // writes them one by one. Devices override it with a faster, identical result.
  virtual void fill_span(Colour colour, PixelMode mode, int x1, int x2, int y);
  // Fills pixels y1..y2 (y1 <= y2, all inside the display) of column x; the default
  // writes them one by one. Devices override it with a faster, identical result.
  virtual void fill_column(Colour colour, PixelMode mode, int x, int y1, int y2);
  // Direct access to a one-bit surface, so that the generic routines can draw without
  // a call per pixel: the bytes of row y, pixel x in bit x % 8 of byte x / 8, 1 for
  // the foreground and 0 for the background. A device that offers rows promises that
  // its pixels are exactly those bits: read_pixel gives the bit's colour, replace with
  // the foreground sets the bit, with the background clears it, xor with the
  // foreground inverts it, and anything else leaves it. The rows stay where they are
  // while the device is installed. Null (the default) for a device without rows.
  virtual uint8_t* row_bits(int /*y*/) { return nullptr; }
  // Told after a drawing operation changed pixels through row_bits.
  virtual void rows_changed() {}
  // Called by shut down graphics before the device is released.
  virtual void shutdown() {}
  // Brings a visible display up to date (before a key is awaited, after a batch draw).
  virtual void present() {}
  // The device's own keys (a window), and what it does while keys are awaited (present
  // itself first): whoever starts the device plugs this into the program's Input.
  // Null (the default) for a device with neither.
  virtual KeySource* key_source() { return nullptr; }
  // A device that shows text as text (a character terminal) gives a list here, and the
  // generic routines keep in it, in drawing order, the upright characters drawn in the
  // foreground colour that are still on the surface: a fill (replace) or a restore
  // drops the characters whose cell centre it covers, a save takes them with its
  // pixels. Null (the default) for a device that has only pixels.
  virtual std::vector<TextCell>* text_cells() { return nullptr; }
  // Told of every text fg_draw_string drew turned by 1 to 3 quarter turns in the
  // foreground colour and replace mode, after its pixels: the origin and turns it was
  // given and the text. A device that shows text as text may write it as text; the
  // default ignores it.
  virtual void turned_text(int /*x*/, int /*y*/, int /*quarter_turns*/, const char* /*text*/) {}
};

struct PainterCaches;  // devices/painter_caches.h
struct PainterCachesDeleter {
  void operator()(PainterCaches* caches) const;
};

// What the graphics layer knows of the running device, and what its drawing routines
// keep between calls (row tables, stamps, patterns, scratch space). Installing or
// shutting down a device starts both afresh.
namespace vector_picture {
class Recorder;
}

struct GraphicsState {
  Device* device = nullptr;                // current device, null when graphics is not running
  Box displaybox;                          // the whole surface
  Box charbox;                             // one character cell, from (0, 0)
  Colour background = Colour::background;  // background colour
  Colour foreground = Colour::background;  // foreground colour
  int display = 0;                         // identification of the running device, 0 when none
  std::unique_ptr<Device> installed;       // owns `device`
  // Made on first use by the drawing routines, dropped with the device.
  std::unique_ptr<PainterCaches, PainterCachesDeleter> caches;
  // Listens to the drawing routines while a vector picture is recorded, else null.
  vector_picture::Recorder* recorder = nullptr;
};

// The graphics layer's one current device. This is deliberately the program's one
// graphics global: every drawing routine paints onto whatever device is installed here,
// and a break signal's handler clears `display` without being handed anything.
extern constinit GraphicsState fg_graphics;

// Makes `device` current with the given surface, cell and colours (used by devices'
// start routines).
void fg_install(std::unique_ptr<Device> device, Box display, Box charbox, Colour background,
                Colour foreground, int identification);

// Starts the display device named by FG_DISPLAY (or one sensed); nonzero on
// success, 0 when no display can be used.
int fg_start_graphics();

// Stops the running device (if any) and releases it; safe to call repeatedly.
void fg_shutdown();

// Every box of pixels set (replace) or inverted (xor). The box is cut to the display.
void fg_fill_box(Colour colour, PixelMode mode, const Box& box);

// For each of `count` neighbouring columns x0 + i, the rows low[i] to high[i] set
// (replace) or inverted (xor); a column with low[i] > high[i] is left alone. Cut to
// the display. The same pixels as fg_fill_box on each column; on a device with rows
// the columns sharing a byte are filled together, a byte per row.
void fg_fill_columns(Colour colour, PixelMode mode, int x0, const int* low, const int* high,
                     int count);

// The four edges of `box` in a line style, clipped to `clip`.
void fg_draw_box(Colour colour, PixelMode mode, LineStyle line_style, const Box& box,
                 const Box& clip);

// The visible part of the segment line.x1,y1 - line.x2,y2 in a line style, clipped to
// `clip` by clip_line; the style pattern restarts at bit 15 at the first end after
// clipping.
void fg_draw_line(Colour colour, PixelMode mode, LineStyle line_style, const Segment& line,
                  const Box& clip);

// One line of fg_draw_lines and its line style.
struct StyledLine {
  Segment line;
  LineStyle line_style = LineStyle::solid;
};

// fg_draw_line for each of `count` lines in turn, all with one colour, mode and clip
// box: the same pixels, with the clip box cut and the device's rows looked up once
// (a long polyline costs little more than its pixels).
void fg_draw_lines(Colour colour, PixelMode mode, const StyledLine* lines, size_t count,
                   const Box& clip);

// An ellipse arc: centre, radii, and the angles it runs between in tenths of a degree
// (0 to 3600 is a full ellipse).
struct EllipseArc {
  int x = 0, y = 0;
  int x_radius = 0, y_radius = 0;
  int start_angle = 0, end_angle = 3600;
};

// Outline of an ellipse arc, clipped to `clip`.
void fg_draw_ellipse(Colour colour, PixelMode mode, const EllipseArc& arc, const Box& clip);

// Fills the region around (x, y) up to pixels of the boundary colour (iterative).
void fg_flood_fill(int x, int y, Colour fill_colour, Colour boundary_colour);

// Draws text cell by cell from (x, y): rotation 0 rightward, 1 upward, 2 leftward,
// 3 downward; pixels outside `clip` are not drawn.
void fg_draw_string(Colour colour, PixelMode mode, int rotation, int x, int y, const char* text,
                    const Box& clip);

Colour fg_read_pixel(int x, int y);
void fg_write_pixel(Colour colour, PixelMode mode, int x, int y);

// A copy of the pixels of a box, taken by fg_save.
struct SavedArea {
  Box box;
  std::vector<uint8_t> pixels;
  std::vector<TextCell> text;  // for devices that keep text cells
};
using SavedAreaHandle = std::unique_ptr<SavedArea>;

// Copies the pixels of `box` (cut to the display); null when out of memory.
SavedAreaHandle fg_save(const Box& box);
// Puts saved pixels back and frees the copy.
void fg_restore(SavedAreaHandle handle);

// The program's clipper: rejects a segment whose ends are both left of, right of,
// below or above `clip`; otherwise moves outside ends onto the box edge (slope in
// 32-bit floats, truncated toward zero). True when something remains.
bool clip_line(Segment& line, const Box& clip);

// Shuts the device down and ends the program with the library's abort message for a
// failed check ("FG ABORT - FATAL ERROR:\r\n<condition>\r\nIn <file> line <n>").
[[noreturn]] void fg_abort(const char* condition, const char* file, int line);
