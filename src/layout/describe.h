// The chart in words: one fact per line about what a built chart shows (chart type,
// titles, axis ranges, each series' count, extremes and mean, and the mean and
// regression lines that are switched on). Reads the document and the series built
// from it; changes nothing. Printed by --describe and stored in PNG pictures (and
// usable by any other output that carries a description).
#pragma once

#include <string>
#include <vector>

#include "document/document.h"
#include "layout/series.h"

// What the description is made of: the document, its series as built and the
// titles that serve as main X and Y title.
struct DescribedChart {
  const ChartDocument& document;
  const SeriesList& series;
  TitleRef x_title;
  TitleRef y_title;
};

// The description: lines of the form "Name: value", each ending in a newline, in a
// fixed order (the README's "Charts in words" lists the wording). Numbers have at
// least the decimals the axis labels of their axis use and up to six significant
// digits. Control characters in titles show as "?" and bytes that are no UTF-8 as
// U+FFFD, so the text is valid UTF-8 and moves no terminal's cursor.
std::string describe_chart(const DescribedChart& chart);

// The main title as the description gives it (the shown title lines joined by a
// newline), or empty when the chart shows none.
std::string described_title(const ChartDocument& document);

// A number as the description writes it, with at least `decimals` decimals.
std::string describe_number(double v, int decimals);

// A finite number with `decimals` decimals (0 to 60), as printf's "%.*f" writes it;
// empty when it cannot be written.
std::string fixed_digits(double v, int decimals);
