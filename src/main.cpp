// vem-yx: runs one analysis in the working directory and turns its stop into the console
// line and the exit status.
#include <exception>
#include <filesystem>
#include <iostream>

#include "run/run_driver.h"

int main() {
  try {
    return run::execute(std::filesystem::current_path(), std::cout);
  } catch (const std::exception& error) {
    std::cout << " / Internal error: " << error.what() << " /" << std::endl;
    return 1;
  }
}
