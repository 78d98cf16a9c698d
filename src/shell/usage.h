// The short usage text printed for -h, --help and /?.
#pragma once

// Several lines, each ending in a newline; print it as it is (it is not a format).
extern const char* const USAGE_TEXT;
