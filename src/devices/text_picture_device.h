// The text picture device: draws into memory one bit per pixel, exactly as fg_ram
// does, keeping the upright text it is given as text, and hands the picture out as
// lines of braille with that text written over it (the terminal display's text form,
// terminal_picture.h). Shows nothing and needs no display or terminal.
#pragma once

#include <string>
#include <vector>

// The identification of a running text picture device.
constexpr int FG_TEXT_PICTURE_IDENTIFICATION = 151;

// Starts the device with a width x height surface and a cell_width x cell_height
// character cell (shutting down any running device first) and makes it current: its
// identification, or 0 when memory runs out.
int text_picture_device_start(int width, int height, int cell_width, int cell_height);

// The running text picture device's picture as lines of UTF-8 text, one character per
// character cell of the surface, without the blanks at the ends of lines; empty when
// no text picture device runs. No line holds a control character. Text drawn turned
// by a quarter turn (and not drawn over since) is written as text too, read from left
// to right: on the row of its middle, ending in the column where its pixels end, or,
// when there is no room for it to the left, one character a row in its column.
std::vector<std::string> text_picture_lines();
