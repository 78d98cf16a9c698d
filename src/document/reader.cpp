#include "document/reader.h"

#include <strings.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "document/cell_scan.h"
#include "document/data_file.h"
#include "document/document.h"
#include "expr/express.h"
#include "platform/errors.h"
#include "platform/held_messages.h"
#include "platform/numeric.h"
#include "platform/utf8.h"

namespace {

// Longest line, also after joining continuation lines.
constexpr size_t LINE_LIMIT = 999;
static_assert(LINE_LIMIT + 2 <= TEXT_BUFFER_SIZE,
              "the line buffer holds a line, one more and a terminator");

const char MALLOC_FAILED[] = "Out of memory (malloc failed)";
const char REALLOC_FAILED[] = "Out of memory (realloc failed)";

constexpr int WARNINGS_SHOWN = 10;

bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The text before the line's first colon when it is a single word of letters (white
// space around it allowed), as a misspelt keyword looks; empty otherwise.
std::string_view misspelt_keyword(const char* p) {
  const char* word_end = p;
  while (is_letter(*word_end)) ++word_end;
  if (word_end == p) return {};
  const char* q = word_end;
  while (*q == ' ' || *q == '\t') ++q;
  if (*q != ':') return {};
  return std::string_view(p, static_cast<size_t>(q - p));
}

// True for a word that is a good cell after all: OMIT, or a number such as inf or nan.
bool is_cell_word(std::string_view word) {
  if (word.size() >= 4 && strncasecmp(word.data(), "OMIT", 4) == 0) return true;
  const std::string text(word);
  float first = 0, second = 0;
  char op = 0;
  return scan_cell(text.c_str(), first, op, second) >= 1;
}

// Names of the expression evaluator's error codes, as the reader prints them.
const char* expression_error_name(express::ErrorCode code) {
  switch (code) {
    case express::ErrorCode::syntax:
      return "syntax error -";
    case express::ErrorCode::missing_paren:
      return "missing )";
    case express::ErrorCode::blank:
      return "blank line";
    case express::ErrorCode::math:
      return "mathematical error in";
    case express::ErrorCode::no_memory:
      return "out of memory in";
    default:
      return "unknown error in";
  }
}

// What one reading of a file knows besides the document: its options, where it is
// (for the messages of errors and warnings, also those found inside the expression
// parser) and the warnings given so far.
class ReadingState {
 public:
  ReadingState(const char* file_name, const ReaderOptions& options)
      : options_(options),
        reading_file(file_name ? file_name : ""),
        allocations_until_failure(options.allocation_failure) {}

  // One warning line (`text` names its place itself); past the tenth only counted.
  void warn_line(std::string text) {
    if (!options_.warnings) return;
    if (++warning_count > WARNINGS_SHOWN) return;
    text += '\n';
    print_message(text);
  }

  // One warning about the line being read.
  void warn(const std::string& message) {
    warn_line(reading_file + ":" + std::to_string(reading_line) + ": warning: " + message);
  }

  // The count of the warnings not shown, once reading has ended.
  void report_unshown_warnings() {
    if (warning_count <= WARNINGS_SHOWN) return;
    std::string text = reading_file + ": " + std::to_string(warning_count - WARNINGS_SHOWN) +
                       " more warning" + (warning_count - WARNINGS_SHOWN == 1 ? "" : "s") + "\n";
    print_message(text);
    warning_count = 0;
  }

  // Sets error_context to the place reading stopped and ends the program with `message`.
  [[noreturn]] void fail(const std::string& message) {
    report_unshown_warnings();
    error_context = "at line " + std::to_string(reading_line) + " of " + reading_file;
    if (options_.error_sink) options_.error_sink(message, doc);
    report_error(message);
  }

  // Runs `grow` (which allocates), turning an allocation failure into `message`.
  template <typename Grow>
  void allocate(const char* message, Grow&& grow) {
    try {
      if (allocations_until_failure > 0 && --allocations_until_failure == 0) {
        throw std::bad_alloc();
      }
      grow();
    } catch (const std::bad_alloc&) {
      fail(message);
    }
  }

  // The expression evaluator's error handler while a file is read: every report ends
  // the program.
  [[noreturn]] void expression_error(express::ErrorCode code, const char* text) {
    std::string message = "Problem with maths/parser: ";
    message += expression_error_name(code);
    message += ' ';
    message += text ? text : "";
    fail(message);
  }

  // The document being read.
  ChartDocument doc;

  const ReaderOptions options_;
  std::string reading_file;  // the file being read: the chart file, or a data file it names
  int reading_line = 0;
  int warning_count = 0;
  int allocations_until_failure = 0;
};

// Physical lines of the input, read in blocks.
class LineSource {
 public:
  explicit LineSource(FILE* in) : in_(in) {}

  enum class Result { end, line, too_long };

  // Reads the next physical line, without its newline (and a carriage return before
  // it), into `dst`, which has room for `room` + 2 characters. The text ends at the
  // first NUL. Result::too_long when the line holds more than `room` characters.
  Result read(char* dst, size_t room, size_t& length) {
    length = 0;
    bool any = false;
    bool newline = false;
    for (;;) {
      if (pos_ == end_ && !fill()) break;
      any = true;
      const char* s = block_.get() + pos_;
      size_t n = end_ - pos_;
      const char* nl = static_cast<const char*>(std::memchr(s, '\n', n));
      size_t take = nl ? static_cast<size_t>(nl - s) : n;
      if (length + take > room + 1) {
        ++line_number;
        return Result::too_long;
      }
      std::memcpy(dst + length, s, take);
      length += take;
      pos_ += take;
      if (nl) {
        ++pos_;
        newline = true;
        break;
      }
    }
    if (!any) return Result::end;
    return end_line(dst, room, newline, length);
  }

  // Reads the next physical line as read() does, leaving it where it lies in the block
  // when it is whole there (it is ended in place): `line` points at it, or at `buffer`
  // (room for LINE_LIMIT + 2 characters) when it had to be put together there.
  Result next(char*& line, char* buffer, size_t& length) {
    if (pos_ < end_) {
      char* s = block_.get() + pos_;
      char* nl = static_cast<char*>(std::memchr(s, '\n', end_ - pos_));
      if (nl && static_cast<size_t>(nl - s) <= LINE_LIMIT + 1) {
        length = static_cast<size_t>(nl - s);
        pos_ += length + 1;
        line = s;
        return end_line(s, LINE_LIMIT, true, length);
      }
    }
    line = buffer;
    return read(buffer, LINE_LIMIT, length);
  }

  int line_number = 0;

 private:
  // Ends the line of `length` characters at `s` (which has room for one more) that
  // was followed by a newline or not, and counts it.
  Result end_line(char* s, size_t room, bool newline, size_t& length) {
    ++line_number;
    if (newline && length > 0 && s[length - 1] == '\r') --length;
    if (length > room) return Result::too_long;
    s[length] = '\0';
    length = std::strlen(s);
    // Carriage returns that still end the text (the text was cut at a NUL, the last
    // line has no newline, or the line ended in several) go as well: a saved line,
    // which ends in a newline, would lose one on each reading, so the chart would not
    // read back as it was.
    while (length > 0 && s[length - 1] == '\r') s[--length] = '\0';
    return Result::line;
  }

  bool fill() {
    if (eof_) return false;
    pos_ = 0;
    end_ = std::fread(block_.get(), 1, BLOCK, in_);
    if (end_ == 0) eof_ = true;
    return end_ > 0;
  }

  static constexpr size_t BLOCK = 1 << 16;
  FILE* in_;
  std::unique_ptr<char[]> block_{new char[BLOCK]};
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
};

enum class Keyword {
  none,
  parse,
  parms,
  pcf,
  path,
  title,
  titlev,
  titlec,
  titlef,
  titleg,
  range,
  switch_,
  number,
  datatype,
  datafile
};

struct KeywordEntry {
  std::string_view name;
  Keyword keyword;
  float RememberedRanges::*range;
  int ChartDocument::*field;
};

const KeywordEntry KEYWORDS[] = {
    {"PARSE", Keyword::parse, nullptr, nullptr},
    {"PARMS", Keyword::parms, nullptr, nullptr},
    {"PCF", Keyword::pcf, nullptr, nullptr},
    {"PATH", Keyword::path, nullptr, nullptr},
    {"TITLE", Keyword::title, nullptr, nullptr},
    {"TITLEV", Keyword::titlev, nullptr, nullptr},
    {"TITLEC", Keyword::titlec, nullptr, nullptr},
    {"TITLEF", Keyword::titlef, nullptr, nullptr},
    {"TITLEG", Keyword::titleg, nullptr, nullptr},
    {"MINX", Keyword::range, &RememberedRanges::MINX, nullptr},
    {"MAXX", Keyword::range, &RememberedRanges::MAXX, nullptr},
    {"XINC", Keyword::range, &RememberedRanges::XINC, nullptr},
    {"MINY", Keyword::range, &RememberedRanges::MINY, nullptr},
    {"MAXY", Keyword::range, &RememberedRanges::MAXY, nullptr},
    {"YINC", Keyword::range, &RememberedRanges::YINC, nullptr},
    {"XAXIS", Keyword::switch_, nullptr, &ChartDocument::XAXIS},
    {"YAXIS", Keyword::switch_, nullptr, &ChartDocument::YAXIS},
    {"XTICKS", Keyword::switch_, nullptr, &ChartDocument::XTICKS},
    {"YTICKS", Keyword::switch_, nullptr, &ChartDocument::YTICKS},
    {"XSCALE", Keyword::switch_, nullptr, &ChartDocument::XSCALE},
    {"YSCALE", Keyword::switch_, nullptr, &ChartDocument::YSCALE},
    {"MEAN", Keyword::switch_, nullptr, &ChartDocument::MEAN},
    {"XONY", Keyword::switch_, nullptr, &ChartDocument::XONY},
    {"YONX", Keyword::switch_, nullptr, &ChartDocument::YONX},
    {"KEY", Keyword::switch_, nullptr, &ChartDocument::KEY},
    {"MAINTITLE", Keyword::switch_, nullptr, &ChartDocument::MAINTITLE},
    {"MAINXTITLE", Keyword::switch_, nullptr, &ChartDocument::MAINXTITLE},
    {"XTITLES", Keyword::switch_, nullptr, &ChartDocument::XTITLES},
    {"YTITLE", Keyword::switch_, nullptr, &ChartDocument::YTITLE},
    {"FLOATTITLES", Keyword::switch_, nullptr, &ChartDocument::FLOATTITLES},
    {"THREED", Keyword::switch_, nullptr, &ChartDocument::THREED},
    {"KEYPOS", Keyword::number, nullptr, &ChartDocument::KEYPOS},
    {"SHADE", Keyword::number, nullptr, &ChartDocument::SHADE},
    {"DATATYPE", Keyword::datatype, nullptr, nullptr},
    {"DATAFILE", Keyword::datafile, nullptr, nullptr},
};
constexpr size_t LONGEST_KEYWORD = 11;

// The keyword a whole token names, ignoring case; null when it names none.
const KeywordEntry* find_keyword(const char* token, size_t length) {
  if (length == 0 || length > LONGEST_KEYWORD) return nullptr;
  char first = static_cast<char>(*token & ~0x20);  // upper case for letters
  if (first < 'A' || first > 'Z') return nullptr;  // data lines start otherwise
  for (const KeywordEntry& k : KEYWORDS) {
    if (k.name.size() == length && strncasecmp(token, k.name.data(), length) == 0) return &k;
  }
  return nullptr;
}

// Drops the carriage returns that end `text`: a line read back loses them, so a text
// that kept them would not read back the same once saved.
std::string without_final_returns(std::string text) {
  while (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// `text` without the white space around it.
std::string trimmed(std::string_view text) {
  while (!text.empty() && is_scan_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_scan_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A title text: the value as it stands, at most TITLE_MAX characters (UTF-8
// characters, cut between two of them, never inside one), without carriage returns
// at its end.
std::string title_from(const char* value) {
  const std::string_view text(value);
  return without_final_returns(std::string(value, text_char_prefix(text, TITLE_MAX)));
}

// Decreases a 1-based column number read from the file to 0-based, without overflow.
int to_zero_based(int column) {
  return column == INT_MIN ? INT_MIN : column - 1;
}

class Reader : public ReadingState {
 public:
  Reader(const char* file_name, const ReaderOptions& options, RememberedRanges& ranges)
      : ReadingState(file_name, options), ranges_(ranges) {}

  void read(FILE* in) {
    start();
    LineSource source(in);
    for (;;) {
      char* line = nullptr;
      size_t length = 0;
      LineSource::Result r = source.next(line, doc.text_buffer, length);
      reading_line = source.line_number;
      if (r == LineSource::Result::end) break;
      if (r == LineSource::Result::too_long) fail("Data line too long");
      if (!parse_mode_ && options_.quick_lines && read_plain_data_line(line)) continue;
      // Continuations: cut at the first backslash and append the next line there.
      const char* backslash = static_cast<const char*>(std::memchr(line, '\\', length));
      if (backslash && line != doc.text_buffer) {
        std::memcpy(doc.text_buffer, line, length + 1);
        backslash = doc.text_buffer + (backslash - line);
        line = doc.text_buffer;
      }
      while (backslash) {
        size_t at = static_cast<size_t>(backslash - line);
        size_t more = 0;
        r = source.read(line + at, LINE_LIMIT - at, more);
        reading_line = source.line_number;
        if (r == LineSource::Result::too_long) fail("Data line too long");
        if (r == LineSource::Result::end) {
          length = at;
          line[length] = '\0';
          break;
        }
        length = at + more;
        backslash = static_cast<const char*>(std::memchr(line + at, '\\', more));
      }
      read_line(line, length);
    }
    finish();
  }

  // The chart a data file charted directly gives: one that names only that file.
  void read_direct(const char* path) {
    start();
    DataFileRef ref;
    ref.path = path;
    const char* slash = std::strrchr(path, '/');
    ref.name = slash ? slash + 1 : path;
    ref.direct = true;
    read_data(std::move(ref));
    finish();
  }

 private:
  void start() {
    express::set_error_handler(
        [this](express::ErrorCode code, const char* text) -> int { expression_error(code, text); });
    doc.first_title.clear();
    doc.second_title.clear();
    doc.TITLEC.clear();
    doc.TITLEV.clear();
    doc.first_titleg.clear();
    doc.floating_titles.clear();
    doc.column_titles.clear();
    doc.row_titles.clear();
    doc.cells.clear();
    doc.xy_pairs.clear();
    doc.parse_row = -1;
    doc.typed_rows.clear();
    doc.row_count = 0;
    doc.column_count = 0;
    chart_type_.reset();
    data_layout_.reset();
    ranges_ = {MISSING_VALUE, MISSING_VALUE, MISSING_VALUE,
               MISSING_VALUE, MISSING_VALUE, MISSING_VALUE};
  }

  void finish() {
    // An empty chart is most often a generator that failed before writing anything.
    if (doc.row_count == 0) {
      reading_line = std::max(reading_line, 1);
      warn("the file has no data lines; the chart is empty");
    }
    doc.data_layout = data_layout_.value_or(DataLayout::grc);
    doc.chart_type = chart_type_.value_or(ChartType::bar);
    if (doc.data_layout == DataLayout::xy && doc.xy_pairs.empty()) {
      allocate(REALLOC_FAILED, [this] { doc.xy_pairs.push_back({0, 1, -1.0f}); });
    }
    check_xy_pairs();
    parser_.destroy(0);
  }

  // A pair naming a column the table does not have would make the series read
  // outside the rows; refuse it while the user can still see why.
  void check_xy_pairs() {
    if (doc.data_layout != DataLayout::xy || doc.row_count == 0) return;
    int n = doc.column_count;
    auto outside = [n](int c) { return c < 0 || c >= n; };
    for (const XYPair& pair : doc.xy_pairs) {
      bool bad = outside(pair.x_column) || outside(pair.y_column);
      if (pair.z_value > 0) bad = bad || outside(to_zero_based(truncate_saturated(pair.z_value)));
      if (bad) {
        fail("XY pair " + std::to_string(pair.x_column + 1LL) + "," +
             std::to_string(pair.y_column + 1LL) + " refers to a column that does not exist");
      }
    }
  }

  // One logical line, `length` characters at `line`, terminated.
  void read_line(char* line, size_t length) {
    const char* p = line;
    while (is_scan_space(*p)) ++p;
    if (*p == '\0') return;  // blank line
    const char* token_end = p;
    while (*token_end && *token_end != ':' && *token_end != ',' && *token_end != '\n' &&
           token_end - p < TITLE_MAX) {
      ++token_end;
    }
    const KeywordEntry* k = find_keyword(p, static_cast<size_t>(token_end - p));
    if (!k) {
      cell_warnings_ = true;
      if (is_letter(*p)) {
        std::string_view word = misspelt_keyword(p);
        if (!word.empty() && !is_cell_word(word)) {
          warn("\"" + std::string(word) + "\" is not a keyword; the line is read as a data line");
          cell_warnings_ = false;  // its cell is that word: one warning is enough
        }
      }
      read_data_line(line, length);
      return;
    }
    const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
    read_keyword(*k, colon ? colon + 1 : "");
  }

  void read_keyword(const KeywordEntry& k, const char* value) {
    switch (k.keyword) {
      case Keyword::none:
      case Keyword::pcf:
      case Keyword::path:
        break;
      case Keyword::parse:
        parse_mode_ = true;
        if (doc.parse_row < 0) doc.parse_row = doc.row_count;
        break;
      case Keyword::parms: {
        const char* letter = value[0] ? std::strchr(CHART_TYPE_LETTERS, value[0]) : nullptr;
        if (!letter) fail("Unknown PARMS switch");
        chart_type_ = static_cast<ChartType>(letter - CHART_TYPE_LETTERS);
        if (!data_layout_ && *chart_type_ != ChartType::bar) data_layout_ = DataLayout::xy;
        break;
      }
      case Keyword::title:
        if (!header_) fail("TITLE in the wrong place!");
        if (doc.first_title.empty()) {
          doc.first_title = title_from(value);
        } else if (doc.second_title.empty()) {
          doc.second_title = title_from(value);
        } else {
          fail("3 TITLEs");
        }
        break;
      case Keyword::titlev:
        if (!header_) fail("TITLEV in the wrong place!");
        if (!doc.TITLEV.empty()) fail("2 TITLEVs");
        doc.TITLEV = title_from(value);
        break;
      case Keyword::titlec:
        if (!header_) fail("TITLEC in the wrong place!");
        if (!doc.TITLEC.empty()) fail("2 TITLECs");
        doc.TITLEC = title_from(value);
        break;
      case Keyword::titleg:
        if (!header_) fail("TITLEG in the wrong place!");
        if (!seen_first_titleg_) {
          seen_first_titleg_ = true;
          doc.first_titleg = title_from(value);
        } else {
          allocate(MALLOC_FAILED,
                   [this, value] { doc.column_titles.emplace_back(title_from(value)); });
          ++doc.column_count;
        }
        break;
      case Keyword::titlef: {
        // " %f , %f , %d , " and then the text, which must have a character.
        FloatingTitle title;
        int text_at = -1;
        if (std::sscanf(value, " %f , %f , %d , %n", &title.x, &title.y, &title.rotation,
                        &text_at) != 3 ||
            text_at < 0 || value[text_at] == '\0') {
          fail("Syntax error in TITLEF");
        }
        allocate(REALLOC_FAILED, [&] {
          title.text = title_from(value + text_at);
          doc.floating_titles.push_back(std::move(title));
        });
        break;
      }
      case Keyword::range: {
        int end = -1;
        const bool read = std::sscanf(value, " %f%n", &(ranges_.*k.range), &end) == 1;
        check_setting_number(k, value, read ? end : -1);
        break;
      }
      case Keyword::switch_: {
        char word[5] = "";
        std::sscanf(value, " %4s", word);
        doc.*k.field = strcasecmp(word, "ON") == 0 ? 1 : 0;
        check_switch(k, value);
        break;
      }
      case Keyword::number: {
        int end = -1;
        const bool read = std::sscanf(value, " %d%n", &(doc.*k.field), &end) == 1;
        check_setting_number(k, value, read ? end : -1);
        if (read && k.field == &ChartDocument::KEYPOS && (doc.KEYPOS < 1 || doc.KEYPOS > 5)) {
          warn("\"" + std::to_string(doc.KEYPOS) +
               "\" is not a key position from 1 to 5; the key stays where it was");
        }
        break;
      }
      case Keyword::datatype:
        read_datatype(value);
        break;
      case Keyword::datafile:
        read_datafile_line(value);
        break;
    }
  }

  // Warns about a setting's number that is not the whole value: `end` is where the
  // number read ends, -1 when none was read (the setting then keeps its value).
  void check_setting_number(const KeywordEntry& k, const char* value, int end) {
    const std::string name(k.name);
    if (end < 0) {
      warn("\"" + trimmed(value) + "\" is not a number; " + name + " is left as it was");
    } else if (!trimmed(value + end).empty()) {
      warn("\"" + trimmed(value) + "\" is not a number; " + name + " is read as " +
           trimmed(std::string(value, static_cast<size_t>(end))));
    }
  }

  // Warns about an ON/OFF switch whose value is neither word (any case).
  void check_switch(const KeywordEntry& k, const char* value) {
    const std::string word = trimmed(value);
    if (strcasecmp(word.c_str(), "ON") == 0 || strcasecmp(word.c_str(), "OFF") == 0) return;
    warn("\"" + word + "\" is not ON or OFF; " + std::string(k.name) + " is set " +
         (doc.*k.field ? "ON" : "OFF"));
  }

  void read_datatype(const char* value) {
    if (strncasecmp(value, "XY", 2) == 0) {
      data_layout_ = DataLayout::xy;
      // Columns the line does not give stay at the first pair's columns, 1 and 2.
      int x = 1, y = 2;
      float z = -1.0f;
      std::sscanf(value + 2, " %d , %d , %f", &x, &y, &z);
      allocate(REALLOC_FAILED, [&] {
        doc.xy_pairs.push_back({to_zero_based(x), to_zero_based(y), z});
      });
      return;
    }
    for (int i = 0; DATA_LAYOUT_NAMES[i][0]; ++i) {
      const char* name = DATA_LAYOUT_NAMES[i];
      if (strncasecmp(value, name, std::strlen(name)) == 0) {
        data_layout_ = static_cast<DataLayout>(i);
        return;
      }
    }
  }

  // DATAFILE:NAME reads the rows of that data file here, as if they were data lines.
  void read_datafile_line(const char* value) {
    DataFileRef ref;
    ref.name = value;
    std::string_view name(value);
    while (!name.empty() && is_scan_space(name.front())) name.remove_prefix(1);
    while (!name.empty() && is_scan_space(name.back())) name.remove_suffix(1);
    if (name.empty()) fail("DATAFILE without a file name");
    ref.path = data_file_path(reading_file, std::string(name));
    if (options_.named_data_files) options_.named_data_files->push_back(ref.path);
    read_data(std::move(ref));
  }

  // What a data file being read may do to the chart being read.
  class Sink : public DataFileSink {
   public:
    Sink(Reader& reader, const DataFileRef& ref) : reader_(reader), ref_(ref) {}
    void add_row(const float* cells, TitleSlot&& title) override {
      // Rows from a data file are numbers, never expressions: none is typed.
      if (reader_.parse_mode_) {
        reader_.allocate(MALLOC_FAILED, [this] { reader_.doc.typed_rows.emplace_back(); });
      }
      reader_.add_row(cells, std::move(title));
    }
    void warn(const std::string& text) override { reader_.warn_line(text); }
    [[noreturn]] void fail(const std::string& message, int line) override {
      reader_.reading_file = ref_.path;
      reader_.reading_line = line;
      reader_.fail(message);
    }
    [[noreturn]] void fail_to_open(const std::string& message) override {
      if (ref_.direct) {
        error_context.clear();
        report_error(message);
      }
      reader_.fail(message);
    }

   private:
    Reader& reader_;
    const DataFileRef& ref_;
  };

  void read_data(DataFileRef&& ref) {
    header_ = false;
    Sink sink(*this, ref);
    read_data_file(doc, ref, seen_first_titleg_, sink);
    // Past the tenth warning a data file's own are counted under its name.
    const std::string chart_file = std::exchange(reading_file, ref.path);
    report_unshown_warnings();
    reading_file = chart_file;
    allocate(REALLOC_FAILED, [&] { doc.data_files.push_back(std::move(ref)); });
  }

  void read_data_line(char* line, size_t length) {
    header_ = false;
    char* end = line + length;
    TitleSlot title;
    if (char* colon = static_cast<char*>(std::memchr(line, ':', length))) {
      title = row_title(colon);
      *colon = '\0';
      end = colon;
    }
    // Expression cells are kept as typed (the parser upper-cases its text in place).
    if (parse_mode_) {
      allocate(MALLOC_FAILED, [&] { doc.typed_rows.emplace_back(line, end); });
    }
    // The row's cells, read where the row will stand (the table grows by the row first).
    const size_t columns = static_cast<size_t>(std::max(doc.column_count, 0));
    const size_t at = doc.cells.size();
    allocate(MALLOC_FAILED, [&] { doc.cells.append_filled(MISSING_VALUE, columns); });
    float* cells = doc.cells.writable_data() + at;
    char* cell = line;
    for (int i = 0;; ++i) {
      char* comma = static_cast<char*>(std::memchr(cell, ',', static_cast<size_t>(end - cell)));
      if (i >= doc.column_count) fail("Too many values in a row");
      if (comma) *comma = '\0';
      read_cell(cell, cells[i]);
      if (!comma) break;
      cell = comma + 1;
    }
    add_titled_row(std::move(title));
  }

  // The row title after the `colon` of the data line being read, kept for the first
  // rows only.
  TitleSlot row_title(const char* colon) {
    TitleSlot title;
    if (doc.row_count < ROW_TITLE_LIMIT) {
      allocate(MALLOC_FAILED, [&] { title = title_from(colon + 1); });
    }
    return title;
  }

  // Appends a row of the table (column_count `cells`), with its title for the first
  // rows.
  void add_row(const float* cells, TitleSlot&& title) {
    allocate(MALLOC_FAILED, [&] { append_row(doc, cells); });
    add_titled_row(std::move(title));
  }

  // Counts the row whose cells were just appended to the table, and keeps its title
  // for the first rows.
  void add_titled_row(TitleSlot&& title) {
    const int row = doc.row_count;
    if (row < ROW_TITLE_LIMIT) {
      allocate(MALLOC_FAILED, [&] { doc.row_titles.reserve(ROW_TITLE_LIMIT); });
      doc.row_titles.push_back(std::move(title));
    }
    ++doc.row_count;
  }

  // A data line of plain decimal cells (see scan_plain_decimal), with or without a row
  // title, the commonest line by far: read in one pass over the line, which is left as
  // it is. Stores the row exactly as read_line would; false, having changed nothing,
  // for any other line.
  bool read_plain_data_line(const char* line) {
    const char c = *line;
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.')) return false;
    const int columns = doc.column_count;
    if (plain_row_.size() != static_cast<size_t>(columns)) plain_row_.resize(columns);
    float* cells = plain_row_.data();
    const char* p = line;
    int n = 0;
    for (;;) {
      if (n >= columns) return false;
      p = scan_plain_decimal(p, cells[n]);
      if (!p) return false;
      ++n;
      if (*p != ',') break;
      ++p;
    }
    const char* colon = nullptr;
    if (*p == ':') {
      colon = p;
      if (std::strchr(colon, '\\')) return false;  // continued on the next line
    } else if (*p != '\0') {
      return false;
    }
    std::fill(cells + n, cells + columns, MISSING_VALUE);
    cell_warnings_ = true;
    header_ = false;
    TitleSlot title = colon ? row_title(colon) : TitleSlot();
    add_row(cells, std::move(title));
    return true;
  }

  // One cell, terminated at its end; `value` holds MISSING_VALUE on entry.
  void read_cell(char* cell, float& value) {
    while (is_scan_space(*cell)) ++cell;
    if (*cell == '\0') return;
    if ((*cell == 'O' || *cell == 'o') && strncasecmp(cell, "OMIT", 4) == 0) {
      value = OMIT_VALUE;
      return;
    }
    if (parse_mode_) {
      if (!parser_.parse(cell)) fail(std::string(cell) + "  - Syntax error");
      value = narrow_to_float(parser_.evaluate());
      return;
    }
    float first = 0, second = 0;
    char op = 0;
    int n = scan_cell(cell, first, op, second);
    if (n <= 0) {
      if (cell_warnings_) warn_not_a_number(cell);
      return;
    }
    if (n < 3) {
      value = first;
      return;
    }
    switch (op) {
      case '+':
        value = first + second;
        break;
      case '-':
        value = first - second;
        break;
      case '*':
        value = first * second;
        break;
      case '/':
        value = first / second;
        break;
      default:
        fail(std::string(cell) + "  - Syntax error");
    }
  }

  void warn_not_a_number(const char* cell) {
    std::string_view text(cell);
    while (!text.empty() && is_scan_space(text.back())) text.remove_suffix(1);
    warn("\"" + std::string(text) + "\" is not a number; the cell is left empty");
  }

  RememberedRanges& ranges_;
  // The chart type and data layout the file has given so far (none yet: the defaults
  // are put in when the file ends).
  std::optional<ChartType> chart_type_;
  std::optional<DataLayout> data_layout_;
  bool cell_warnings_ = true;
  express::ExpressionParser parser_;
  bool parse_mode_ = false;
  // The cells of the plain data line being read.
  std::vector<float> plain_row_;
  bool header_ = true;
  bool seen_first_titleg_ = false;
};

}  // namespace

ChartDocument read_chart_description(FILE* in, const char* file_name, RememberedRanges& ranges,
                                     const ReaderOptions& options) {
  Reader reader(file_name, options, ranges);
  // The reader's expression error handler is in force while the file is read only.
  struct HandlerScope {
    ~HandlerScope() { express::set_error_handler(nullptr); }
  } handler_scope;
  try {
    reader.read(in);
    reader.report_unshown_warnings();
  } catch (const std::bad_alloc&) {
    // Any other block that cannot be had (the line source, the expression tree).
    reader.fail(MALLOC_FAILED);
  }
  return std::move(reader.doc);
}

ChartDocument read_data_file_chart(const char* path, RememberedRanges& ranges,
                                   const ReaderOptions& options) {
  Reader reader(path, options, ranges);
  struct HandlerScope {
    ~HandlerScope() { express::set_error_handler(nullptr); }
  } handler_scope;
  try {
    reader.read_direct(path);
    reader.report_unshown_warnings();
  } catch (const std::bad_alloc&) {
    reader.fail(MALLOC_FAILED);
  }
  return std::move(reader.doc);
}
