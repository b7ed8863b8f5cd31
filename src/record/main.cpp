// vem-yx-record: converts a record of a strong-motion database into a vem-yx record file.
#include "common/companion_cli.h"
#include "record/program.h"

int main(int argc, char** argv) {
  return common::companion_main("vem-yx-record", argc, argv, record::run_program);
}
