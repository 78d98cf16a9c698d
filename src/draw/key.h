// The key (legend): its text, width and box placement, and its painting with samples.
#pragma once

#include <string>

extern std::string key_text;
extern int key_entry_count;      // N
extern int key_width;            // W, in character cells
extern int key_column, key_row;  // where the key box was last placed

// Rebuilds key text, entry count and width, and places the key box for KEYPOS.
void build_key_text();

// Paints the key box and its samples when KEY is on.
void draw_key();

// Back to the start state (column 10, row 15, empty text); for tests.
void reset_key();
