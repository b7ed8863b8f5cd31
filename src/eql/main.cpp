// vem-yx-eql: the strain-compatible ground of a run folder.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/process_memory.h"
#include "eql/eql_program.h"

int main(int argc, char** argv) {
  common::keep_freed_memory();
  try {
    return eql::run_program(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "vem-yx-eql: internal error: " << error.what() << '\n';
    return 1;
  }
}
