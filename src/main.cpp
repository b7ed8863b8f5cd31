// vem-yx: runs one analysis in the working directory (or the run directory named) and turns
// its stop into the console line and the exit status.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "run/command_line.h"

int main(int argc, char** argv) {
  try {
    return run::main_program(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cout << " / Internal error: " << error.what() << " /" << std::endl;
    return 1;
  }
}
