// vem-yx-rvt: response spectra and the profile of peaks of a vem-yx run's ground by random
// vibration theory.
#include "common/companion_cli.h"
#include "rvt/rvt_program.h"

int main(int argc, char** argv) {
  return common::companion_main("vem-yx-rvt", argc, argv, rvt::run_program);
}
