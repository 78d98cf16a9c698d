#include "devices/fg_ram.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "devices/bit_ops.h"
#include "devices/fg_ram_internal.h"
#include "devices/graphics.h"

namespace {

// The abort message names the module, as its file name without the extension.
constexpr char kFile[] = "fg_ram";
constexpr int kRows = MY_YMAX + 1;
using namespace one_bit;

int fail_allocation = -1;
int rows_allocated = 0;

// A failed check is a programming error in the caller: every drawing operation
// clips to the display first.
void check_coordinates(int x, int y) {
  if (!(x >= 0)) fg_abort("x >= 0", kFile, __LINE__);
  if (!(x <= MY_XMAX)) fg_abort("x <= MY_XMAX", kFile, __LINE__);
  if (!(y >= 0)) fg_abort("y >= 0", kFile, __LINE__);
  if (!(y <= MY_YMAX)) fg_abort("y <= MY_YMAX", kFile, __LINE__);
}

class RamDevice;
RamDevice* running = nullptr;

class RamDevice : public Device {
 public:
  // The row table, then the rows from row 0; throws std::bad_alloc, freeing
  // whatever was allocated. The rows lie one after another in one block: one
  // allocation instead of 348 at start-up and one release at shut-down.
  RamDevice() {
    if (fail_allocation == 0) throw std::bad_alloc();
    rows_.reserve(kRows);
    if (fail_allocation > 0 && fail_allocation <= kRows) throw std::bad_alloc();
    block_.reset(new uint8_t[static_cast<size_t>(kRows) * FG_RAM_ROW_BYTES]());
    for (int y = 0; y < kRows; ++y) rows_.push_back(block_.get() + y * FG_RAM_ROW_BYTES);
    rows_allocated = kRows;
  }
  ~RamDevice() override {
    if (running == this) running = nullptr;
    release();
  }

  Colour read_pixel(int x, int y) override {
    check_coordinates(x, y);
    return bit_at(rows_[y], x) ? kForeground : kBackground;
  }

  void write_pixel(Colour colour, PixelMode mode, int x, int y) override {
    check_coordinates(x, y);
    apply_pixel(bit_op(colour, mode), rows_[y], x);
  }

  // Whole bytes at a time; the same bits as writing the pixels one by one.
  void fill_span(Colour colour, PixelMode mode, int x1, int x2, int y) override {
    check_coordinates(x1, y);
    check_coordinates(x2, y);
    apply_span(bit_op(colour, mode), rows_[y], x1, x2);
  }

  // One bit per row, with the coordinates checked at the ends only.
  void fill_column(Colour colour, PixelMode mode, int x, int y1, int y2) override {
    check_coordinates(x, y1);
    check_coordinates(x, y2);
    apply_column(bit_op(colour, mode), rows_, x, y1, y2);
  }

  uint8_t* row_bits(int y) override {
    return y >= 0 && y < static_cast<int>(rows_.size()) ? rows_[y] : nullptr;
  }

  void shutdown() override {
    if (running == this) running = nullptr;
    release();
  }

  const uint8_t* row(int y) const {
    return y >= 0 && y < static_cast<int>(rows_.size()) ? rows_[y] : nullptr;
  }

 private:
  void release() {
    if (block_) rows_allocated = 0;
    rows_.clear();
    block_.reset();
  }

  std::vector<uint8_t*> rows_;
  std::unique_ptr<uint8_t[]> block_;
};

}  // namespace

int fg_ram_start() {
  std::unique_ptr<RamDevice> device;
  try {
    device = std::make_unique<RamDevice>();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  RamDevice* raw = device.get();
  fg_install(std::move(device), {0, 0, MY_XMAX, MY_YMAX}, {0, 0, 8, 13}, kBackground, kForeground,
             FG_RAM_IDENTIFICATION);
  running = raw;
  return FG_RAM_IDENTIFICATION;
}

const uint8_t* fg_ram_row(int y) {
  if (!running || fg_graphics.device != running) return nullptr;
  return running->row(y);
}

void fg_ram_fail_allocation_for_test(int n) {
  fail_allocation = n;
}
int fg_ram_rows_allocated_for_test() {
  return rows_allocated;
}
