#include "shell/shell.h"

int main(int argc, char** argv) { return run_zembra(argc, argv); }
