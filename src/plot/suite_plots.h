// The plots of a suite folder (vem-yx-suite): every run's spectral ratio with the median and
// its log scatter, and the input and surface spectra of all runs.
#pragma once

#include <filesystem>
#include <ostream>

namespace plot {

/// True when `dir` is a suite folder: it holds the suite's motions.csv and runs.csv.
bool is_suite_folder(const std::filesystem::path& dir);

/// Reads runs.csv and spectra.csv of the suite folder `dir` and the 5 % spectra of every run
/// that ended normally, and writes `dir`/vem-yx-plots/: suite_ratio and suite_spectra (data,
/// gnuplot script, SVG picture) and report.html. Returns vem-yx-plot's exit status.
int make_suite_plots(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

}  // namespace plot
