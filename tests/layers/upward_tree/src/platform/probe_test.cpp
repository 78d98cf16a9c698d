// A test of the bottom layer reaching up to the top one: the include check must fail.
#include "shell/startup.h"
