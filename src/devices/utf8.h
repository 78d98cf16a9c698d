// The text helpers of the graphics layer live with the platform's, where the chart
// reader counts title lengths with them too.
#pragma once

#include "platform/utf8.h"
