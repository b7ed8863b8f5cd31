// The plots of a suite folder (vem-yx-suite): every run's spectral ratio with the median and
// its log scatter, and the input and surface spectra of all runs.
#pragma once

#include <filesystem>
#include <ostream>

#include "plot/plot_folder.h"

namespace plot {

/// True when `dir` is a suite folder: it holds the suite's motions.csv and runs.csv.
bool is_suite_folder(const std::filesystem::path& dir);

/// The plots of the suite folder `dir` from its runs.csv and spectra.csv and the 5 % spectra of
/// every run that ended normally: suite_ratio and suite_spectra (with the data files they share)
/// and the page. A file that cannot be used is refused (common::Refusal, kExitBadInput).
Report describe_suite(const std::filesystem::path& dir);

/// vem-yx-plot on a suite folder: describes it, writes `dir`/vem-yx-plots/ and tells where the
/// report is on `out`; refuses with common::Refusal.
void make_suite_plots(const std::filesystem::path& dir, std::ostream& out);

}  // namespace plot
