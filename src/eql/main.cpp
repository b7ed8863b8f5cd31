// vem-yx-eql: the strain-compatible ground of a run folder.
#include "common/companion_cli.h"
#include "common/process_memory.h"
#include "eql/eql_program.h"

int main(int argc, char** argv) {
  // Analysis after analysis of the motion kernel's rows and transforms: tens of MB touched.
  common::keep_freed_memory_on_huge_pages();
  return common::companion_main("vem-yx-eql", argc, argv, eql::run_program);
}
