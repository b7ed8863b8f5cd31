// vem-yx-eql: the strain-compatible ground of a run folder.
#include "common/companion_cli.h"
#include "eql/eql_program.h"

int main(int argc, char** argv) {
  return common::companion_main("vem-yx-eql", argc, argv, eql::run_program);
}
