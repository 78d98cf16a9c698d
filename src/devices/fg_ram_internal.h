// fg_ram's interface for tests: its rows and its allocation seams.
#pragma once

#include <cstdint>

constexpr int FG_RAM_ROW_BYTES = 90;

// Row y (0 = bottom) of the running fg_ram, or null when fg_ram is not the current
// device or y is outside the surface.
const uint8_t* fg_ram_row(int y);

// Test seams: make allocation `n` of the next starts fail (0 = the row table,
// 1 + y = the rows, which are allocated together; -1 for none), and count the rows
// currently allocated.
void fg_ram_fail_allocation_for_test(int n);
int fg_ram_rows_allocated_for_test();
