// vem-yx-suite: one ground under a suite of records; see vem-yx-suite --help.
#include "common/companion_cli.h"
#include "suite/suite_program.h"

int main(int argc, char** argv) {
  return common::companion_main("vem-yx-suite", argc, argv, suite::run_program);
}
