// vem-yx-plot: the plots and the report of a finished run, drawn from its files.
#pragma once

#include <filesystem>
#include <ostream>

namespace plot {

inline constexpr const char* kPlotFolderName = "vem-yx-plots";

/// Exit statuses of vem-yx-plot.
inline constexpr int kExitDone = 0;
inline constexpr int kExitBadRun = 1;   ///< the input or a run file cannot be used
inline constexpr int kExitGnuplot = 2;  ///< gnuplot is missing or failed; data and scripts written
inline constexpr int kExitFileFault = 3;  ///< a file cannot be read or written (permission, I/O)
inline constexpr int kExitUsage = 64;     ///< the command line is wrong

/// Reads "vem-yx.idt" and its record, "Acci-yx.frd" and "Ampo-yx.frd" in `run_dir`, checks
/// that they belong together, and writes `run_dir`/vem-yx-plots/: a data file, a gnuplot
/// script and (drawn by gnuplot) an SVG file per plot, and report.html. Tells where the report
/// is on `out`, or why it could not be made on `err`. Returns the exit status.
int make_plots(const std::filesystem::path& run_dir, std::ostream& out, std::ostream& err);

}  // namespace plot
