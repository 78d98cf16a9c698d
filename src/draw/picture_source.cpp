/*
 * Builds a picture source that repaints the chart through redraw_chart and takes its title and
 * subtitle from the document.
 */
#include "draw/picture_source.h"

#include "draw/redraw.h"

PictureSource chart_picture_source(const Chart& chart, Screen& screen) {
  return {[&chart, &screen] { redraw_chart(chart, screen); },
          [&chart](std::string& title, std::string& subtitle) {
            title = chart.doc.first_title;
            subtitle = chart.doc.second_title;
          }};
}
