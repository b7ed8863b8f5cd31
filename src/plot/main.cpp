// vem-yx-plot: draws the plots and the report of a vem-yx run from the files of its run
// directory.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "plot/plot_program.h"

namespace {

constexpr std::string_view kHelp =
    R"(Usage: vem-yx-plot [RUN_DIRECTORY]

Draws the results of a vem-yx run. Run it in the run directory (or name the directory) after
vem-yx has run there. It reads vem-yx.idt and the record it names, Acci-yx.frd and Ampo-yx.frd,
and writes the folder vem-yx-plots/ with:
  record.svg             the record against time
  fourier_amplitude.svg  the Fourier amplitude F.Amp. against frequency, log-log
  amplification.svg      A1/An and AB1/ABn against frequency, the fundamental frequency marked
  input_surface.svg      AccB and AccS against frequency, log-log
  profile.svg            shear-wave velocity and damping ratio against depth
  report.html            the settings, the layers, the peak amplification and the plots;
                         open it in any browser, it needs nothing but this folder
Each plot NAME has its data file NAME.dat and its gnuplot script NAME.gp beside it: edit the
script and run "gnuplot NAME.gp" in the folder to draw it again. vem-yx-plot needs gnuplot
(Debian: gnuplot-nox); without it, it still writes the data files and the scripts.

Exit status: 0 done; 1 the input or a run file cannot be used (the message says which and
where); 2 gnuplot is missing or failed; 3 a file cannot be read or written (permission, a read
or write error, a full disk); 64 a wrong command line.
)";

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path run_dir = ".";
  if (argc > 1) {
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
      std::cout << kHelp;
      return plot::kExitDone;
    }
    if (argc > 2 || first.starts_with('-')) {
      std::cerr << "vem-yx-plot: unexpected arguments; see vem-yx-plot --help\n";
      return plot::kExitUsage;
    }
    run_dir = argv[1];
  }
  try {
    return plot::make_plots(run_dir, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "vem-yx-plot: " << error.what() << '\n';
    return plot::kExitBadRun;
  }
}
