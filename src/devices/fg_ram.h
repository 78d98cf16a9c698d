// fg_ram: the RAM raster device, 720 x 348 pixels, one bit per pixel, drawing into
// memory so that charts can be made with no display.
#pragma once

constexpr int MY_XMAX = 719;
constexpr int MY_YMAX = 347;
constexpr int FG_RAM_IDENTIFICATION = 148;

// Starts the device and makes it current: its identification (148), or 0 when memory
// runs out (nothing is then left allocated).
int fg_ram_start();

// Starts fg_ram with a surface of another size and character cell (a larger picture,
// or a display mode drawn where no window system can be reached) and makes it
// current: its identification (148), or 0 when memory runs out.
int fg_ram_start_sized(int width, int height, int cell_width, int cell_height);
