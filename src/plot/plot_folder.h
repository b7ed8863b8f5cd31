// The folder vem-yx-plots/: what vem-yx-plot writes there, made in memory first, then written
// as the run files are and drawn by gnuplot.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "plot/plot_scripts.h"

namespace plot {

/// The page of the report, beside its plots.
inline constexpr const char* kReportPage = "report.html";

/// A text file of the plot folder.
struct FolderFile {
  std::string name;
  std::string text;
};

/// Everything vem-yx-plot writes into a plot folder.
struct Report {
  /// Each NAME.gp, and NAME.dat unless its data is empty; gnuplot draws NAME.svg from them.
  std::vector<PlotFiles> plots;
  std::vector<FolderFile> shared_data;  ///< data files that several scripts read
  std::string page;                     ///< report.html
  /// Files an earlier report may have left that no longer belong to this one; the folder is
  /// written new, so none of them is left to be taken for current.
  std::vector<std::string> stale;
  /// Why vem-yx-motion/ beside the run is left out of the report, for the console; empty when
  /// it is drawn or absent.
  std::string motion_left_out;
  /// The same for vem-yx-rvt/.
  std::string rvt_left_out;
};

/// Writes `report` as the folder `folder` (a link or a file in its place is refused, never
/// followed): every file in a new folder, gnuplot's pictures drawn there, then the new folder
/// takes the old one's place whole (common::FolderWriter). A file that cannot be written is
/// refused with kExitFileFault and leaves the old folder as it was; gnuplot missing or failing
/// is refused with kExitFileFault once the data files, the scripts and the page are in place.
void write_report(const std::filesystem::path& folder, const Report& report);

}  // namespace plot
