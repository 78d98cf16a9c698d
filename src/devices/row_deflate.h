// The compressor of picture files' rows: the zlib stream a PNG's IDAT chunks carry,
// made for pictures of charts. A chart's rows are mostly the rows above them again
// (blank space, upright lines), runs of one byte (level lines, hatching) or rows a few
// rows up (hatch patterns repeat every 2, 4 or 8 rows), so instead of searching a
// window for matches as a general compressor does, each place is compared with these
// few candidates only, and rows equal to the one above are passed over whole. The
// matches and literals are then coded with Huffman codes made for each block, as any
// inflater reads them. Any picture comes out again exactly (row_deflate_test.cpp
// inflates random pictures with zlib); only the size depends on the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Appends to `out` the zlib stream of `count` lines of `line_bytes` bytes each, laid
// end to end from `lines` (a PNG's rows, each behind its filter byte).
void deflate_lines(const uint8_t* lines, std::size_t line_bytes, std::size_t count,
                   std::string& out);
