// Writing the current picture as a vector picture: it is drawn again while a
// recorder notes every drawing operation, and the recording is written as SVG or PDF.
#pragma once

#include "devices/vector_picture.h"

struct PictureSource;

enum class VectorFormat { svg, pdf };

// 1 on success; 0 on failure with errno saying why (EINVAL without a running device
// or a picture source, ELIBACC when PDF is asked for and cairo cannot be loaded), in
// which case an earlier file of that name is left as it was.
int write_vector_picture(const char* file_name, VectorFormat format, const PictureSource* source);

// Draws the picture through `source` with a recorder listening; false when there is no
// source or device.
bool record_picture(const PictureSource* source, vector_picture::Recording& recording);
