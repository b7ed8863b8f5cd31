// The plots of the folder vem-yx-rvt writes beside a run: the Fourier spectra of the input and
// the surface with the ground's transfer function, the response spectra and their ratio, and
// the profile of peaks; and the summary values the report shows beside them.
#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/settings.h"
#include "plot/plot_scripts.h"

namespace plot {

inline constexpr std::array<const char*, 3> kRvtPlotNames = {"rvt_fas", "rvt_spectra", "rvt_peaks"};

struct RvtPlots {
  bool present = false;          ///< the run folder holds vem-yx-rvt/
  std::string left_out;          ///< why it is left out of the report; empty when drawn or absent
  std::vector<PlotFiles> plots;  ///< in the order of kRvtPlotNames, when drawn
  /// summary.csv's rows as written (quantity, value), for the report's table.
  std::vector<std::pair<std::string, std::string>> summary;
  std::string written;  ///< when its files were written, local time
};

/// Reads vem-yx-rvt/ of `run_dir` when there is one and, when it belongs to the run (the same
/// layer depths, no file of `changed_inputs` changed after it was written), makes its plots. A
/// file of it that is there but cannot be read is refused with kExitFileFault.
RvtPlots rvt_plots(const std::filesystem::path& run_dir, std::span<const common::Layer> layers,
                   std::span<const std::filesystem::path> changed_inputs);

}  // namespace plot
