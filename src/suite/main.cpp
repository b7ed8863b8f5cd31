// vem-yx-suite: one ground under a suite of records; see vem-yx-suite --help.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/process_memory.h"
#include "suite/suite_program.h"

int main(int argc, char** argv) {
  common::keep_freed_memory();
  try {
    return suite::run_program(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                              std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "vem-yx-suite: internal error: " << error.what() << '\n';
    return suite::kExitCannotUse;
  }
}
