// Number texts for saved chart descriptions: every text written here reads back
// through the reader's cell scan. Used by the writer; pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A value as saved: "%f" when that reads back as the same float (so files look as
// they always did), else the shortest text that does (1e-9 would come back as 0
// from "0.000000").
std::string saved_number(float v);

// The cells of one data row (`column_count` of them) joined by commas: an empty cell for
// MISSING_VALUE, "OMIT" for OMIT_VALUE, saved_number for the rest. When that text is longer than
// `room` characters, cells whose "%f" text is shorter are written with it (the value rounded to six
// decimals), and, should the line still not fit, with ever fewer significant digits: the line
// always reads, though not always to the same values. `exact` (when given) tells whether every
// value reads back as it is.
std::string saved_cells(const float* row, int column_count, size_t room, bool* exact = nullptr);

// True when reading skips `text` as a blank line (white space only).
bool is_blank_line(const std::string& text);
