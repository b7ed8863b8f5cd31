// vem-yx-motion: surface motion, response spectra and the profile of peaks of a vem-yx run.
#include "common/companion_cli.h"
#include "common/process_memory.h"
#include "motion/motion_program.h"

int main(int argc, char** argv) {
  // Its transforms and transfer rows are tens of MB, each page touched once.
  common::keep_freed_memory_on_huge_pages();
  return common::companion_main("vem-yx-motion", argc, argv, motion::run_program);
}
