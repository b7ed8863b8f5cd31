// vem-yx-record: converts a record of a strong-motion database into a vem-yx record file.
#include <iostream>
#include <string>
#include <vector>

#include "record/program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return record::run_program(args, std::cout, std::cerr);
}
