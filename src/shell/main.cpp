/*
 * Program entry: passes the command line unchanged to run_zembra.
 */
#include "shell/shell.h"

int main(int argc, char** argv) {
  run_zembra(argc, argv);
}
