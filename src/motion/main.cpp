// vem-yx-motion: surface motion, response spectra and the profile of peaks of a vem-yx run.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/process_memory.h"
#include "motion/motion_program.h"

int main(int argc, char** argv) {
  common::keep_freed_memory();
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return motion::run_program(args, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "vem-yx-motion: " << error.what() << '\n';
    return motion::kExitBadRun;
  }
}
