// Picture files: which format a file name asks for, and writing the current picture
// in it. The one rule used by batch runs, the files menu and the usage text.
#pragma once

struct PictureText;

enum class PictureFormat { none, msp, png, refused };

// refused when the name ends in a picture format that is not written (".jpg",
// ".jpeg", ".gif", ".bmp", ".tif", ".tiff", ".webp", ".svg", ".pdf", ".eps", ".ps";
// any case), else msp when it contains ".MSP" anywhere (any case), else png when it
// ends in ".PNG" (any case), else none (not a picture name).
PictureFormat picture_format(const char* file_name);

// Writes the current picture to `file_name` as PNG when picture_format says png, else
// as MSP (the files menu saves any other name as MSP). A PNG carries `text` when given
// (MSP files hold pixels only). 1 on success; 0 on failure, with errno saying why.
int write_picture(const char* file_name, const PictureText* text = nullptr);
