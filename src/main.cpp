// vem-yx: runs one analysis in the working directory and turns its stop into the console
// line and the exit status.
#include <malloc.h>

#include <exception>
#include <filesystem>
#include <iostream>

#include "run/run_driver.h"

int main() {
  // A run allocates and frees the same large buffers stage after stage. Kept in the process
  // rather than handed back to the system and mapped afresh, each page is faulted in once.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  try {
    // The working directory by its relative name: its absolute path cannot be looked up once
    // the folder has been removed, and the run needs none.
    return run::execute(std::filesystem::path("."), std::cout);
  } catch (const std::exception& error) {
    std::cout << " / Internal error: " << error.what() << " /" << std::endl;
    return 1;
  }
}
