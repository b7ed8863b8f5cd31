// vem-yx-motion: surface motion, response spectra and the profile of peaks of a vem-yx run.
#include "common/companion_cli.h"
#include "motion/motion_program.h"

int main(int argc, char** argv) {
  return common::companion_main("vem-yx-motion", argc, argv, motion::run_program);
}
