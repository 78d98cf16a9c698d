// Picture files: which format a file name asks for, and writing the current picture
// in it. The one rule used by batch runs, the files menu and the usage text.
#pragma once

#include <functional>
#include <string>

struct PictureText;

enum class PictureFormat { none, msp, png, svg, pdf, refused };

// svg or pdf when the name ends in ".svg" or ".pdf" (any case); else refused when it
// ends in a picture format that is not written (".jpg", ".jpeg", ".gif", ".bmp",
// ".tif", ".tiff", ".webp", ".eps", ".ps"; any case), else msp when it contains ".MSP"
// anywhere (any case), else png when it ends in ".PNG" (any case), else none (not a
// picture name).
PictureFormat picture_format(const char* file_name);

// What a vector picture (SVG, PDF) is made from: the drawing of the picture again,
// which is recorded as shapes, and its title and a second line of it (may be empty).
struct PictureSource {
  std::function<void()> draw;
  std::function<void(std::string& title, std::string& subtitle)> titles;
};

// Writes the current picture to `file_name` in the format picture_format names (the
// files menu saves any name that names none as MSP). A PNG carries `text` when given
// (MSP files hold pixels only); an SVG or PDF picture is drawn again through `source`
// and cannot be written without it (EINVAL). 1 on success; 0 on failure, with errno
// saying why.
int write_picture(const char* file_name, const PictureText* text = nullptr,
                  const PictureSource* source = nullptr);
