// vem-yx-plot: draws the plots and the report of a vem-yx run from the files of its run
// directory.
#include "common/companion_cli.h"
#include "plot/plot_program.h"

int main(int argc, char** argv) {
  return common::companion_main("vem-yx-plot", argc, argv, plot::run_program);
}
