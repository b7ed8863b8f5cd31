// vem-yx-plot: draws the plots and the report of a vem-yx run from the files of its run
// directory.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "plot/plot_program.h"
#include "plot/suite_plots.h"

namespace {

constexpr std::string_view kHelp =
    R"(Usage: vem-yx-plot [RUN_DIRECTORY]

Draws the results of a vem-yx run. Run it in the run directory (or name the directory) after
vem-yx has run there. It reads vem-yx.idt and the record it names, vem-yx.odt, Acci-yx.frd and
Ampo-yx.frd, refuses run files that no longer belong to vem-yx.idt (a value changed, or an input
file saved after the run) and writes the folder vem-yx-plots/ with:
  record.svg             the record against time, as read and as analysed, peaks marked
  fourier_amplitude.svg  the Fourier amplitude F.Amp. against frequency, log-log, with its
                         Konno-Ohmachi smoothing (b = 40)
  amplification.svg      A1/An and AB1/ABn against frequency, log axes, f0 marked
  input_surface.svg      AccB and A1/An * AccB against frequency, log-log
  profile.svg            shear-wave velocity and damping ratio against depth
  report.html            the run's title, record and folder, the peak amplification, f0,
                         the site period and Vs30, the settings, the layers and the plots;
                         open it in any browser, it needs nothing but this folder
Every value is drawn at the frequency it belongs to: the run files label row k with k*df,
while its spectrum values belong to (k - 1)*df. Each plot NAME has its data file NAME.dat and
its gnuplot script NAME.gp beside it: edit the script and run "gnuplot NAME.gp" in the folder
to draw it again. vem-yx-plot needs gnuplot
(Debian: gnuplot-nox); without it, it still writes the data files and the scripts.

Given a suite folder (vem-yx-suite/, made by vem-yx-suite), it draws the suite instead:
suite_ratio.svg (every run's spectral ratio, the median and median x exp(+-sigma_ln)) and
suite_spectra.svg (the input and surface spectra of all runs), and report.html.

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
    if (plot::is_suite_folder(run_dir))
      return plot::make_suite_plots(run_dir, std::cout, std::cerr);
    return plot::make_plots(run_dir, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "vem-yx-plot: " << error.what() << '\n';
    return plot::kExitBadRun;
  }
}
