// Compiled as part of the expression layer, which stands on platform/ alone: the
// graphics layer's header must not be found, so this file must not compile.
#include "devices/graphics.h"

int upward_include_probe() {
  return 0;
}
