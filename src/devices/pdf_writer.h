// PDF pictures: a recording drawn through cairo (opened when the first PDF is written,
// see cairo_library.cpp) onto one page of the display's size in points, with the same
// shapes as the SVG writer and text in DejaVu Sans Mono Bold (found through fontconfig).
#pragma once

#include <string>

#include "devices/vector_picture.h"

// The PDF file's bytes in `out`; false when cairo cannot be loaded or fails.
bool pdf_document(const vector_picture::Recording& recording, std::string& out);
