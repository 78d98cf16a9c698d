// Test support: chart descriptions generated from a seed, every one of which the
// reader takes without error (completing them may still refuse their ranges). Used
// by the round-trip tests of the reader and writer and of the whole start-up.
#pragma once

#include <random>
#include <sstream>
#include <string>

// A generated chart description that the reader takes without error.
class ChartMaker {
 public:
  explicit ChartMaker(unsigned seed) : random_(seed) {}

  std::string make() {
    std::ostringstream out;
    out << "PARMS:"
        << "VSL"[pick(3)] << "\n";
    // Now and then a wide table whose rows of thirds are too long to save exactly.
    const bool wide = pick(10) == 0;
    const int columns = wide ? 60 + pick(41) : 2 + pick(5);  // the default XY pair needs two
    const bool parse = pick(3) == 0;
    if (pick(2)) out << "TITLE:" << title() << "\n";
    if (pick(3)) out << "TITLE:" << title() << "\n";
    if (pick(2)) out << "TITLEC:" << title() << "\n";
    if (pick(2)) out << "TITLEV:" << title() << "\n";
    out << "TITLEG:" << title() << "\n";
    for (int c = 0; c < columns; ++c) out << "TITLEG:" << title() << "\n";
    if (parse && pick(2)) out << "PARSE\n";
    // Now and then rows past the hundredth, which keep no row title.
    const int rows = wide ? 1 + pick(3) : pick(6) == 0 ? 98 + pick(6) : pick(25);
    const int parse_at = parse ? pick(rows + 1) : -1;
    for (int r = 0; r < rows; ++r) {
      if (r == parse_at) out << "PARSE\n";
      const bool formulas = parse_at >= 0 && r >= parse_at;
      const int cells = 1 + pick(columns);
      for (int c = 0; c < cells; ++c) {
        if (c > 0) out << ",";
        out << (formulas ? formula() : wide && pick(4) ? "1/3" : number());
      }
      if (pick(2)) out << ":" << title();
      out << "\n";
    }
    for (const char* range : {"MINX", "MAXX", "XINC", "MINY", "MAXY", "YINC"}) {
      if (pick(3) == 0) out << range << ":" << number_text() << "\n";
    }
    switch (pick(3)) {
      case 0:
        out << "DATATYPE:" << (const char*[]){"GRC", "GCR", "GR", "GC"}[pick(4)] << "\n";
        break;
      case 1:
        for (int i = pick(3); i >= 0; --i) {
          out << "DATATYPE:XY" << 1 + pick(columns) << "," << 1 + pick(columns) << ","
              << (pick(2) ? "-1" : std::to_string(1 + pick(columns))) << "\n";
        }
        break;
      default:
        break;
    }
    // Pairs entered, then another layout chosen: both are kept.
    if (pick(4) == 0) {
      out << "DATATYPE:XY" << 1 + pick(columns) << "," << 1 + pick(columns) << ",-1\n";
      out << "DATATYPE:" << (const char*[]){"GRC", "GCR", "GR", "GC"}[pick(4)] << "\n";
    }
    for (int i = pick(3); i > 0; --i) {
      out << "TITLEF:" << number_text() << "," << number_text() << "," << 90 * pick(4) << ","
          << title() << "\n";
    }
    for (const char* name :
         {"XAXIS", "YAXIS", "XTICKS", "YTICKS", "XSCALE", "YSCALE", "MEAN", "XONY", "YONX", "KEY",
          "MAINTITLE", "MAINXTITLE", "XTITLES", "YTITLE", "FLOATTITLES", "THREED"}) {
      if (pick(3) == 0) out << name << ":" << (pick(2) ? "ON" : "off") << "\n";
    }
    if (pick(2)) out << "KEYPOS:" << pick(6) << "\n";
    if (pick(2)) out << "SHADE:" << pick(11) << "\n";
    return out.str();
  }

 private:
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  std::string title() {
    static const char* const words[] = {"Sales", "Zürich", "°C",  "€ 100", "  lead",  "trail  ",
                                        "%s %d", "Q1",     "a,b", "x:y",   "Ünïcödé", "\xe9t\xe9"};
    return words[pick(12)];
  }

  std::string number_text() {
    static const char* const numbers[] = {"1",      "-2.5",      "0.1",   "1e-9",      "3e38",
                                          "-0.0",   "1.2345678", "7e-45", "123456789", "0.000001",
                                          "2.5e-7", "-1e30",     "42",    "0",         "1e-45"};
    return numbers[pick(15)];
  }

  std::string number() {
    switch (pick(8)) {
      case 0:
        return "";
      case 1:
        return "OMIT";
      case 2:
        return number_text() + " " + "+-*/"[pick(4)] + " " + number_text();
      default:
        return number_text();
    }
  }

  std::string formula() {
    static const char* const formulas[] = {"2*3",   " LOG 100 ", "pn 1.96", "(1+2)/3",
                                           "",      "OMIT",      " ",       "1.96 PT 10",
                                           "3 > 2", "0.1+0.2",   "LFACT 5"};
    return formulas[pick(11)];
  }

  std::mt19937 random_;
};
