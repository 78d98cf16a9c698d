#include "document/data_file.h"

#include <csv.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "document/cell_scan.h"
#include "platform/utf8.h"

namespace {

// Longest row, as for the chart's own lines.
constexpr size_t LINE_LIMIT = 999;

// libcsv's parser state between rows (its ROW_NOT_BEGUN): the next character fed
// starts a new row.
constexpr int CSV_ROW_NOT_BEGUN = 0;

bool ends_with_ignoring_case(const std::string& name, const char* ending) {
  const size_t n = std::strlen(ending);
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ending) == 0;
}

enum class CellKind { empty, omit, number, text };

// The cell without the white space around it, up to a NUL (which ends the text, as it
// ends a chart line).
std::string_view trimmed(std::string_view cell) {
  while (!cell.empty() && is_scan_space(cell.front())) cell.remove_prefix(1);
  for (size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\0') cell = cell.substr(0, i);
  }
  while (!cell.empty() && is_scan_space(cell.back())) cell.remove_suffix(1);
  return cell;
}

// What a cell holds: nothing, OMIT, one number (read as the chart reader reads a
// number: the number alone, with nothing after it) or other text. The cell's text is
// followed in memory by a character that does not continue it (a separator, a line
// end, white space or a terminator).
CellKind classify(std::string_view cell, float& value) {
  // The commonest cell, a plain decimal that fills the cell, read in place.
  if (!cell.empty() && scan_plain_decimal(cell.data(), value) == cell.data() + cell.size()) {
    return CellKind::number;
  }
  cell = trimmed(cell);
  if (cell.empty()) return CellKind::empty;
  if (cell.size() >= 4 && (cell[0] == 'O' || cell[0] == 'o') &&
      strncasecmp(cell.data(), "OMIT", 4) == 0) {
    return CellKind::omit;
  }
  char small[64];
  std::string large;
  const char* text = small;
  if (cell.size() < sizeof small) {
    std::memcpy(small, cell.data(), cell.size());
    small[cell.size()] = '\0';
  } else {
    large.assign(cell);
    text = large.c_str();
  }
  if (const char* end = scan_plain_decimal(text, value); end && *end == '\0') {
    return CellKind::number;
  }
  float first = 0, second = 0;
  char op = 0;
  if (scan_cell(text, first, op, second) == 1) {
    value = first;
    return CellKind::number;
  }
  return CellKind::text;
}

bool is_text(std::string_view cell) {
  float value = 0;
  return classify(cell, value) == CellKind::text;
}

// A title from a cell: its text up to the first NUL, at most TITLE_MAX characters
// (cut between two UTF-8 characters, never inside one, as a chart file's titles are),
// with the line ends of a quoted cell as spaces (a title is one line).
std::string title_from(std::string_view cell) {
  cell = cell.substr(0, cell.find('\0'));
  cell = cell.substr(0, text_char_prefix(cell, TITLE_MAX));
  std::string title(cell);
  std::replace(title.begin(), title.end(), '\n', ' ');
  std::replace(title.begin(), title.end(), '\r', ' ');
  return title;
}

// A field as libcsv gives an unquoted one: without the spaces and tabs around it.
std::string_view unquoted_field(const char* start, const char* end) {
  while (start < end && (*start == ' ' || *start == '\t')) ++start;
  while (end > start && (end[-1] == ' ' || end[-1] == '\t')) --end;
  return std::string_view(start, static_cast<size_t>(end - start));
}

// Reads one data file's text through libcsv, a row at a time.
class DataFileReader {
 public:
  DataFileReader(ChartDocument& doc, DataFileRef& ref, bool chart_gave_first_titleg,
                 DataFileSink& sink)
      : doc_(doc), ref_(ref), chart_gave_first_titleg_(chart_gave_first_titleg), sink_(sink) {}

  ~DataFileReader() {
    if (started_) csv_free(&parser_);
  }

  // Reads the open file; false when reading it failed part-way.
  bool read(FILE* in) {
    std::unique_ptr<char[]> block(new char[BLOCK]);
    std::string_view piece(block.get(), std::fread(block.get(), 1, BLOCK, in));
    if (piece.substr(0, 3) == "\xEF\xBB\xBF") piece.remove_prefix(3);  // UTF-8 byte-order mark
    const std::string first_line(piece.substr(0, piece.find('\n')));
    if (csv_init(&parser_, 0) != 0) throw std::bad_alloc();
    started_ = true;
    const char separator = data_file_separator(ref_.path, first_line);
    csv_set_delim(&parser_, static_cast<unsigned char>(separator));
    // Fed up to the end of a physical line at a time, so that every row and cell
    // knows its line.
    bool line_start = true;
    size_t row_chars = 0;
    for (;;) {
      while (!piece.empty()) {
        if (line_start) {
          line_start = false;
          ++line_;
          if (parser_.pstate == CSV_ROW_NOT_BEGUN) {
            row_line_ = line_;
            row_chars = 0;
          }
        }
        const size_t newline = piece.find('\n');
        const size_t length = newline == std::string_view::npos ? piece.size() : newline + 1;
        size_t chars = newline == std::string_view::npos ? length : newline;
        if (newline != std::string_view::npos && chars > 0 && piece[chars - 1] == '\r') --chars;
        row_chars += chars;
        if (row_chars > LINE_LIMIT) sink_.fail("Data line too long", row_line_);
        const bool whole_line = row_chars == chars && newline != std::string_view::npos;
        if (!(whole_line && parser_.pstate == CSV_ROW_NOT_BEGUN &&
              (read_plain_numbers(piece.substr(0, newline), separator) ||
               read_plain_line(piece.substr(0, newline), separator)))) {
          const size_t parsed = csv_parse(&parser_, piece.data(), length, on_field, on_row, this);
          rethrow_pending();
          if (parsed != length) throw std::bad_alloc();  // libcsv's buffer could not grow
        }
        line_start = newline != std::string_view::npos;
        piece.remove_prefix(length);
      }
      const size_t n = std::fread(block.get(), 1, BLOCK, in);
      if (n == 0) break;
      piece = std::string_view(block.get(), n);
    }
    if (std::ferror(in)) return false;
    if (csv_fini(&parser_, on_field, on_row, this) != 0) throw std::bad_alloc();
    rethrow_pending();
    // A header without data rows still names the columns.
    if (header_pending_) set_columns(&header_, header_.size() > 1);
    return true;
  }

 private:
  static void on_field(void* s, size_t length, void* self) {
    auto* r = static_cast<DataFileReader*>(self);
    if (r->pending_) return;
    try {
      r->add_field(static_cast<const char*>(s), length);
    } catch (...) {
      r->pending_ = std::current_exception();
    }
  }

  static void on_row(int, void* self) {
    auto* r = static_cast<DataFileReader*>(self);
    if (r->pending_) return;
    try {
      for (size_t i = 0; i < r->field_count_; ++i) r->fields_[i] = r->field_text_[i];
      r->end_row();
    } catch (...) {
      r->pending_ = std::current_exception();
    }
    r->field_count_ = 0;
  }

  // A failure inside libcsv's callbacks is carried out past libcsv (a C library)
  // before it goes on.
  void rethrow_pending() {
    if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
  }

  void add_field(const char* s, size_t length) {
    if (field_count_ == fields_.size()) grow_fields();
    field_text_[field_count_].assign(s ? s : "", s ? length : 0);
    field_lines_[field_count_] = line_;
    ++field_count_;
  }

  void grow_fields() {
    fields_.emplace_back();
    field_text_.emplace_back();
    field_lines_.push_back(0);
  }

  // A data row of plain decimal cells (see scan_plain_decimal) after the row title, if
  // the file has a title column without quotes: the commonest row by far, read in one
  // pass over the whole line (without its line end). Stores the row exactly as the
  // general reading would; false, having read nothing, for any other line.
  bool read_plain_numbers(std::string_view line, char separator) {
    if (!columns_known_) return false;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const char* p = line.data();
    const char* const end = p + line.size();
    TitleSlot title;
    if (title_column_) {
      const char* stop = p;
      while (stop < end && *stop != separator && *stop != '"' && *stop != '\r') ++stop;
      if (stop == end || *stop != separator) return false;
      const std::string_view text = unquoted_field(p, stop);
      if (trimmed(text).empty() || text.find('\0') != std::string_view::npos) return false;
      // Only the first rows keep their titles.
      if (doc_.row_count < ROW_TITLE_LIMIT)
        title = std::string(text.substr(0, text_char_prefix(text, TITLE_MAX)));
      p = stop + 1;
    }
    const size_t columns = static_cast<size_t>(doc_.column_count);
    if (plain_row_.size() != columns) plain_row_.resize(columns);
    float* cells = plain_row_.data();
    size_t n = 0;
    for (;;) {
      if (n >= columns) return false;
      p = scan_plain_decimal(p, cells[n]);
      if (!p) return false;
      ++n;
      if (p == end) break;
      if (*p != separator) return false;
      ++p;
    }
    std::fill(cells + n, cells + columns, MISSING_VALUE);
    sink_.add_row(cells, std::move(title));
    ++ref_.row_count;
    return true;
  }

  // A whole physical line (without its line end) that holds no quote and no other
  // line end is split here, in one pass: libcsv would read it just the same. False,
  // having read nothing, for any other line.
  bool read_plain_line(std::string_view line, char separator) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const char* p = line.data();
    const char* const end = p + line.size();
    field_count_ = 0;
    const char* start = p;
    for (;; ++p) {
      const char c = p < end ? *p : separator;
      if (c == '"' || c == '\r') {
        field_count_ = 0;
        return false;
      }
      if (c != separator) continue;
      if (field_count_ == fields_.size()) grow_fields();
      fields_[field_count_] = unquoted_field(start, p);
      field_lines_[field_count_] = line_;
      ++field_count_;
      if (p >= end) break;
      start = p + 1;
    }
    // A line of spaces (and tabs, unless they separate) makes no row, as in libcsv.
    if (field_count_ == 1 && fields_[0].empty()) {
      field_count_ = 0;
      return true;
    }
    end_row();
    field_count_ = 0;
    return true;
  }

  void end_row() {
    const size_t n = field_count_;
    if (first_row_) {
      first_row_ = false;
      // The first row is a header when a value cell (every cell but the first, or
      // the only one) is not a number.
      bool header = false;
      for (size_t i = n > 1 ? 1 : 0; i < n && !header; ++i) header = is_text(fields_[i]);
      if (header) {
        header_.assign(fields_.begin(), fields_.begin() + static_cast<long>(n));
        header_pending_ = true;
        return;
      }
    }
    if (!columns_known_) {
      // The first data row says whether the first column holds row titles.
      title_column_ = n > 1 && is_text(fields_[0]);
      set_columns(header_pending_ ? &header_ : nullptr, title_column_);
    }
    add_data_row(n);
  }

  // Sets the table's columns from the header (or the first data row's width, untitled)
  // unless the chart, or a data file before this one, has set them.
  void set_columns(const std::vector<std::string>* header, bool title_column) {
    columns_known_ = true;
    header_pending_ = false;
    title_column_ = title_column;
    if (doc_.column_count > 0) return;  // the chart's TITLEG lines win
    const size_t skip = title_column ? 1 : 0;
    std::vector<TitleSlot> titles;
    if (header) {
      for (size_t i = skip; i < header->size(); ++i) titles.emplace_back(title_from((*header)[i]));
    } else {
      titles.resize(field_count_ > skip ? field_count_ - skip : 0, std::string());
    }
    if (!chart_gave_first_titleg_) {
      if (header && title_column && !header->empty()) doc_.first_titleg = title_from((*header)[0]);
      doc_.data_file_first_titleg = doc_.first_titleg;
    }
    doc_.column_count = static_cast<int>(titles.size());
    doc_.column_titles = titles;
    doc_.data_file_column_titles = std::move(titles);
  }

  void add_data_row(size_t n) {
    const size_t first = title_column_ ? 1 : 0;
    if (n > first + static_cast<size_t>(doc_.column_count)) {
      sink_.fail("Too many values in a row", row_line_);
    }
    std::vector<float>& cells = plain_row_;
    cells.assign(static_cast<size_t>(doc_.column_count), MISSING_VALUE);
    for (size_t i = first; i < n; ++i) {
      float value = MISSING_VALUE;
      switch (classify(fields_[i], value)) {
        case CellKind::empty:
          break;
        case CellKind::omit:
          cells[i - first] = OMIT_VALUE;
          break;
        case CellKind::number:
          cells[i - first] = value;
          break;
        case CellKind::text:
          sink_.warn(ref_.path + ":" + std::to_string(field_lines_[i]) + ":" +
                     std::to_string(i + 1) + ": \"" + std::string(trimmed(fields_[i])) +
                     "\" is not a number; the cell is left empty");
          break;
      }
    }
    TitleSlot title;
    if (title_column_ && !trimmed(fields_[0]).empty()) title = title_from(fields_[0]);
    sink_.add_row(cells.data(), std::move(title));
    ++ref_.row_count;
  }

  static constexpr size_t BLOCK = 1 << 16;
  ChartDocument& doc_;
  DataFileRef& ref_;
  const bool chart_gave_first_titleg_;
  DataFileSink& sink_;
  csv_parser parser_{};
  bool started_ = false;
  std::exception_ptr pending_;
  // The fields of the row being read (kept between rows to reuse their storage).
  std::vector<float> plain_row_;  // the cells of the row being read
  std::vector<std::string_view> fields_;
  std::vector<std::string> field_text_;  // what libcsv gave, when it read the row
  std::vector<int> field_lines_;
  size_t field_count_ = 0;
  int line_ = 0;
  int row_line_ = 0;
  bool first_row_ = true;
  bool header_pending_ = false;
  std::vector<std::string> header_;
  bool columns_known_ = false;
  bool title_column_ = false;
};

bool is_directory(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string data_file_path(const std::string& chart_file, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  const size_t slash = chart_file == "-" ? std::string::npos : chart_file.rfind('/');
  if (slash == std::string::npos) return name;
  return chart_file.substr(0, slash + 1) + name;
}

bool is_data_file_name(const std::string& name) {
  return ends_with_ignoring_case(name, ".csv") || ends_with_ignoring_case(name, ".tsv") ||
         ends_with_ignoring_case(name, ".tab");
}

std::string chart_file_name_for(const std::string& data_file) {
  const size_t dot = data_file.rfind('.');
  const size_t slash = data_file.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return data_file + ".txt";
  }
  return data_file.substr(0, dot) + ".txt";
}

char data_file_separator(const std::string& path, const std::string& first_line) {
  if (ends_with_ignoring_case(path, ".tsv") || ends_with_ignoring_case(path, ".tab")) return '\t';
  if (first_line.find(';') != std::string::npos && first_line.find(',') == std::string::npos) {
    return ';';
  }
  return ',';
}

void read_data_file(ChartDocument& doc, DataFileRef& ref, bool chart_gave_first_titleg,
                    DataFileSink& sink) {
  ref.first_row = doc.row_count;
  ref.row_count = 0;
  const std::string message = "Could not open file " + ref.path;
  if (is_directory(ref.path)) sink.fail_to_open(message);
  std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(ref.path.c_str(), "rb"), std::fclose);
  if (!in) sink.fail_to_open(message);
  DataFileReader reader(doc, ref, chart_gave_first_titleg, sink);
  if (!reader.read(in.get())) sink.fail_to_open(message);
}
