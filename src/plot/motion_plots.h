// The plots of the motions in the ground that vem-yx-motion writes beside a run: the input and
// surface acceleration against time, their response spectra and ratio, and the profile of
// peaks; and the summary values the report shows beside them.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "plot/plot_scripts.h"

namespace plot {

/// The plots drawn from it, each `name`.dat, `name`.gp and `name`.svg in the plot folder.
inline constexpr std::array<const char*, 3> kMotionPlotNames = {"motion_acceleration",
                                                                "motion_spectra", "motion_peaks"};

/// What the run's input makes of the motions; the companion's files must agree with it.
struct MotionRun {
  int ifrag = 0;
  std::span<const double> input_motion;  ///< the record as analysed: N values
  double time_step = 0.0;                ///< `tint`
  std::string_view frag;
  /// The computational layers (the input's layers, split where /split/ says), the half-space
  /// last, with the input's layer number of each and its sublayer within that layer (1..).
  std::span<const common::Layer> layers;
  std::span<const int> layer_number;
  std::span<const int> sublayer;
  bool split = false;                                 ///< vem-yx.idt splits its layers (/split/)
  std::vector<std::filesystem::path> changed_inputs;  ///< vem-yx.idt and its record file
};

/// The values of summary.csv that the report shows.
struct MotionSummary {
  double pga_input = 0.0;
  double pga_surface = 0.0;
  double pga_ratio = 0.0;
  double period_max_psa_surface = 0.0;
  double max_psa_ratio = 0.0;
  double period_max_psa_ratio = 0.0;
  std::optional<double> max_psa_surface;  ///< when the file gives it
  std::optional<double> damping;          ///< of its PSA values, when the file gives it
  // How the motion was computed, when the file says (files written before do not).
  std::optional<double> n_padded;   ///< points of the padded transform
  std::string complex_modulus;      ///< seed, kramer or dormieux
  std::optional<int> input_layer;   ///< the input's layer at whose top the motion is given
  std::string input_type;           ///< outcrop or within
  bool input_at_half_space = true;  ///< input_layer is the half-space (or not given)
  /// vem-yx-eql's mode when the ground's properties depend on frequency (ka02, fdel), else "".
  std::string eql_mode;
};

/// Where the companion gave the input motion, as a phrase: "where the half-space crops out",
/// "where layer 3 would crop out", "within the ground at the top of layer 3".
std::string input_place(const MotionSummary& summary);

struct MotionPlots {
  bool present = false;  ///< the run folder holds vem-yx-motion/
  /// Why it is left out of the report (it is stale, belongs to another input or cannot be
  /// read): one phrase; empty when it is drawn or absent.
  std::string left_out;
  std::vector<PlotFiles> plots;  ///< in the order of kMotionPlotNames, when drawn
  MotionSummary summary;
  std::string written;  ///< when its files were written, local time
};

/// Reads vem-yx-motion/ of `run_dir` when there is one and, when it belongs to `run` (the same
/// input motion to seven digits, the same layer depths, N and `tint`, and no input file changed
/// after it was written), makes its plots. A file of it that is there but cannot be read (a
/// folder in its place, no permission) is refused with kExitFileFault.
MotionPlots motion_plots(const std::filesystem::path& run_dir, const MotionRun& run);

}  // namespace plot
