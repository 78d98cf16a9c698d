// Data files a chart names with DATAFILE: CSV and TSV tables read into the chart
// document's table, as its own data lines would be, where the keyword stands.
// Owns the dialect (separator from the extension or the first line), the header and
// title-column rules and the conversion of cells. Called by the chart reader, which
// lends it the row appending, the warnings and the error reporting.
#pragma once

#include <string>
#include <vector>

#include "document/document.h"

// What reading a data file needs of the chart reader.
class DataFileSink {
 public:
  virtual ~DataFileSink() = default;
  // Appends a row of document.column_count `cells` to the table.
  virtual void add_row(const float* cells, TitleSlot&& title) = 0;
  // One warning line (without its newline), counted with the chart's warnings.
  virtual void warn(const std::string& text) = 0;
  // Ends the program with `message`, naming the data file and `line` (0: no line).
  [[noreturn]] virtual void fail(const std::string& message, int line) = 0;
  // Ends the program with `message` alone (the file could not be opened).
  [[noreturn]] virtual void fail_to_open(const std::string& message) = 0;
};

// The file a DATAFILE name means: an absolute name as given, any other relative to
// the folder of the chart file `chart_file` ("-" and names without a folder: the
// current folder).
std::string data_file_path(const std::string& chart_file, const std::string& name);

// True for a name that ends in .csv, .tsv or .tab, in any case: a data file to chart
// directly.
bool is_data_file_name(const std::string& name);

// The chart file a save offers for a data file charted directly: its name with the
// extension replaced by .txt.
std::string chart_file_name_for(const std::string& data_file);

// The separator of a data file: a tab for .tsv and .tab names; otherwise a semicolon
// when `first_line` has semicolons and no commas; otherwise a comma.
char data_file_separator(const std::string& path, const std::string& first_line);

// Reads the data file at `ref.path` into `doc` (the first row becomes the header when
// any of its value cells is not a number; the first column gives row titles when its
// cells are not numbers; titles the chart gave itself win). Sets ref.first_row and
// ref.row_count. `chart_gave_first_titleg` says whether the chart's own TITLEG line came
// before. Errors end the program through `sink`.
void read_data_file(ChartDocument& doc, DataFileRef& ref, bool chart_gave_first_titleg,
                    DataFileSink& sink);
