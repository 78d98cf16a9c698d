// The chart document: the description of one chart, as read from a file.
// Owns: chart type, data layout, XY pairs, axis ranges, switches, titles, the data
// table and the shared text buffer. Filled by the reader, changed by the menus, read
// by layout and drawing, written by the writer. Plain fields, read and written directly.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Cell markers: exact in a 32-bit float, never counted as values.
constexpr float MISSING_VALUE = 1.0e10f;  // empty or unreadable cell
constexpr float OMIT_VALUE = 2.0e10f;     // cell written as OMIT

// Longest title text kept, in characters.
constexpr int TITLE_MAX = 80;
// Row titles are kept for rows 0 to ROW_TITLE_LIMIT - 1 only.
constexpr int ROW_TITLE_LIMIT = 100;
// Size of the shared text buffer (a line of at most 999 characters plus room).
constexpr int TEXT_BUFFER_SIZE = 1001;

enum class ChartType : int { bar = 0, scatter = 1, line = 2 };
enum class DataLayout : int { grc = 0, gcr = 1, gr = 2, gc = 3, xy = 4 };
// The values are the file's: a chart type is the index of its letter, a layout the
// index of its name.

// "VSL": the chart type is the index of its letter.
extern const char CHART_TYPE_LETTERS[4];
// "GRC", "GCR", "GR", "GC", "XY", then an empty string.
extern const char* const DATA_LAYOUT_NAMES[6];

struct XYPair {
  int x_column = 0;  // 0-based
  int y_column = 1;  // 0-based
  float z_value = -1.0f;
};

struct FloatingTitle {
  float x = 0;
  float y = 0;
  int rotation = 0;
  std::string text;
};

// A title slot that may be absent (no text at all) or hold a text.
using TitleSlot = std::optional<std::string>;

// Names a title slot of the document without pointing into storage that may move.
struct TitleRef {
  enum class Kind { absent, row, column, titlec, titlev, first_titleg };
  Kind kind = Kind::absent;
  int index = 0;  // for Kind::row and Kind::column
  bool operator==(const TitleRef&) const = default;
};

// A data file the chart names with DATAFILE: its rows are in the table, but a save
// writes the line back instead of the rows.
struct DataFileRef {
  std::string name;     // the line's value as read, written back as it is
  std::string path;     // the file read: the name, or the name in the chart file's folder
  bool direct = false;  // the data file was charted directly (no chart file names it)
  int first_row = 0;    // rows first_row .. first_row + row_count - 1 came from it
  int row_count = 0;
};

// The cells of the data table in one block, row after row. It grows with realloc: a
// big block is moved by remapping its pages rather than by copying them, so the
// table never needs room for itself twice while the rows are read. Copies share the
// block until one of them is changed, so the series built from a table can keep it
// as it was for as long as they need it, at no cost.
class CellBlock {
 public:
  CellBlock() = default;
  CellBlock(std::initializer_list<float> cells);

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const float* data() const { return storage_ ? storage_->cells : nullptr; }
  float operator[](size_t i) const { return data()[i]; }
  const float* begin() const { return data(); }
  const float* end() const { return data() + size_; }
  // The cells to change in place: the block is made this copy's own first.
  float* writable_data();

  // Appends `count` cells. Throws std::bad_alloc, the block unchanged, when there is
  // no room.
  void append(const float* cells, size_t count);
  // Appends `count` cells of `value`.
  void append_filled(float value, size_t count);
  // Empties the block; its memory goes back when no copy shares it.
  void clear();

  // Cell by cell, as floats compare.
  bool operator==(const CellBlock& other) const;

 private:
  struct Storage {
    float* cells = nullptr;
    size_t capacity = 0;
    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage();
  };
  // Room for `count` more cells in a block of this copy's own.
  void reserve_for(size_t count);

  std::shared_ptr<Storage> storage_;
  size_t size_ = 0;
};

struct ChartDocument {
  ChartType chart_type = ChartType::bar;
  DataLayout data_layout = DataLayout::grc;

  std::vector<XYPair> xy_pairs;

  float MINX = 0, MAXX = 0, XINC = 0;
  float MINY = 0, MAXY = 0, YINC = 0;

  int XAXIS = 1, YAXIS = 1, XTICKS = 1, YTICKS = 1;
  int XSCALE = 0, YSCALE = 0;
  int MEAN = 0, XONY = 0, YONX = 0;
  int KEY = 1;
  int MAINTITLE = 1, MAINXTITLE = 1, YTITLE = 1, XTITLES = 1, FLOATTITLES = 1;
  int THREED = 0;

  int KEYPOS = 2;
  int SHADE = 0;

  std::string first_title;   // first TITLE line, up to 80 characters
  std::string second_title;  // second TITLE line
  std::string TITLEC;
  std::string TITLEV;
  std::string first_titleg;  // the first TITLEG line, not a column title

  std::vector<TitleSlot> column_titles;  // one per data column
  std::vector<TitleSlot> row_titles;     // rows 0..99 only
  std::vector<FloatingTitle> floating_titles;

  // The data table: row r's column_count cells are cells[r * column_count] on (see
  // table_row). Every row has column_count cells; the column count is settled before
  // the first row is read.
  CellBlock cells;
  int row_count = 0;
  int column_count = 0;

  // The row count when the PARSE line was read (-1: none). Rows from there on were
  // read as expressions; typed_rows[r - parse_row] keeps row r's cells as typed (the
  // text before its row title), so a save writes the formulas, not their values.
  int parse_row = -1;
  std::vector<std::string> typed_rows;

  // The data files the chart names, in the order of their lines. The titles a data
  // file's header gave (or the untitled columns it set), kept to leave them out of a
  // save while they are unchanged: the data file gives them again.
  std::vector<DataFileRef> data_files;
  std::optional<std::string> data_file_first_titleg;
  std::optional<std::vector<TitleSlot>> data_file_column_titles;

  std::string input_file_name = "GRAPH.ME";
  char text_buffer[TEXT_BUFFER_SIZE] = {};
};

// The document's on/off switches with KEYPOS and SHADE: the settings saved as
// "NAME:value" lines, for code that treats them all alike.
inline constexpr int ChartDocument::*DOCUMENT_SWITCHES[] = {
    &ChartDocument::XAXIS,   &ChartDocument::YAXIS,     &ChartDocument::XTICKS,
    &ChartDocument::YTICKS,  &ChartDocument::XSCALE,    &ChartDocument::YSCALE,
    &ChartDocument::MEAN,    &ChartDocument::XONY,      &ChartDocument::YONX,
    &ChartDocument::KEY,     &ChartDocument::MAINTITLE, &ChartDocument::MAINXTITLE,
    &ChartDocument::XTITLES, &ChartDocument::YTITLE,    &ChartDocument::FLOATTITLES,
    &ChartDocument::THREED,  &ChartDocument::KEYPOS,    &ChartDocument::SHADE};

// The text of a title slot of `doc`, or nullptr when the slot is absent or does not
// exist.
const std::string* title_text(const ChartDocument& doc, const TitleRef& ref);

// The rows the table holds: row_count, never more than are stored.
int stored_rows(const ChartDocument& doc);

// The column_count cells of row `r` (0 <= r < stored_rows(doc)).
inline const float* table_row(const ChartDocument& doc, int r) {
  const size_t columns = doc.column_count > 0 ? static_cast<size_t>(doc.column_count) : 0;
  return doc.cells.data() + static_cast<size_t>(r) * columns;
}

// Appends a row of column_count cells to the table (row_count is left to the caller).
// Throws std::bad_alloc, the table unchanged, when there is no room.
inline void append_row(ChartDocument& doc, const float* cells) {
  doc.cells.append(cells, static_cast<size_t>(doc.column_count));
}

// True for a cell value that holds no value (MISSING_VALUE or OMIT_VALUE).
inline bool is_marker(float v) {
  return v == MISSING_VALUE || v == OMIT_VALUE;
}
