// The files of a suite folder: the plan of its runs, each run's outcome as its folder holds
// it, and the summary files runs.csv and spectra.csv. Whether the folders were run by
// vem-yx-suite itself or elsewhere, the summary is made from these files alone.
#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/companion_files.h"
#include "suite/motion_list.h"

namespace suite {

/// The damping of the suite's spectra.
inline constexpr double kSuiteDamping = 0.05;

/// One run of the plan: its folder name and its motion.
struct PlannedRun {
  std::string folder;  ///< "NN-<frag>", or "rNNN/NN-<frag>" for a realization
  Motion motion;
  int realization = 0;  ///< the realization from 1; 0 without randomized grounds
};

/// The realization a plan's folder name gives ("r007/01-NS" -> 7), 0 for a plain "01-NS"; -1
/// for a name that is neither.
int realization_of_folder(const std::string& folder);

/// Writes the plan: header "run,record,frag,scale" and one row per run.
void write_plan(std::ostream& out, const std::vector<PlannedRun>& runs);
/// Reads a plan written by write_plan; refuses (common::Refusal) naming `name` and the line.
std::vector<PlannedRun> read_plan(std::istream& in, const std::string& name);

/// The text of message.txt for a program that ended with `exit_status`: the line
/// "PROGRAM ended with exit status N:" followed by its console lines.
std::string message_text(const std::string& program, int exit_status, const std::string& console);

/// The relative difference within which two runs' periods are the same.
inline constexpr double kSamePeriod = 1e-9;

/// One row of a run's spectra.csv at the suite's damping.
struct SpectrumRow {
  std::string period_text;  ///< the period as the file writes it
  double period = 0.0;
  double psa_input = 0.0;
  double psa_surface = 0.0;
  double ratio = 0.0;
};

/// What a run folder holds after its run.
struct RunResult {
  std::optional<int> exit_status;  ///< none: the folder has not been run
  std::string pga_input;           ///< as summary.csv writes it; empty unless ended normally
  std::string pga_surface;
  std::string converged;  ///< "1"/"0" for equivalent-linear runs, else empty
  std::vector<SpectrumRow> spectra;
  /// The run ended normally on a motion of zeros (its pga_input 0, or no finite spectral
  /// ratio): it has no ratios to give the statistics.
  bool zero_motion = false;

  /// Whether the run's spectra go into the statistics.
  bool used() const { return exit_status == 0 && !zero_motion; }
};

/// How a run folder was run, which says where its companion files lie.
struct RunKind {
  bool equivalent_linear = false;  ///< the input has /eqlin/
  bool rvt = false;                ///< an RVT line's run: vem-yx-rvt alone
};

/// The folder of a run's spectra.csv, summary.csv and profile.csv: vem-yx-rvt/ for an RVT run,
/// else vem-yx-motion/ (vem-yx-eql/vem-yx-motion/ for an equivalent-linear one).
std::filesystem::path results_folder(const std::filesystem::path& run, RunKind kind);

/// Reads the outcome of the run folder `folder`: message.txt when a program stopped there,
/// otherwise summary.csv and spectra.csv of its results_folder(). Neither: not run. Refuses
/// (common::Refusal) naming the file and line when a file is there but cannot be used.
RunResult read_run_result(const std::filesystem::path& folder, RunKind kind);

/// Writes runs.csv: header "run,record,frag,scale,exit_status,pga_input,pga_surface,converged",
/// and ",realization" after it when the plan's runs are realizations.
/// A run on a zero motion is listed as its files tell it: exit status 0 and its pga_input of 0.
void write_runs(std::ostream& out, const std::vector<PlannedRun>& plan,
                const std::vector<RunResult>& results);

/// Writes spectra.csv over the runs that ended normally (exit status 0) on a motion that is not
/// zero, in plan order:
/// header "period_s,mean_ratio,median_ratio,ln_std_ratio,median_psa_input,median_psa_surface,n".
/// The periods are written as the first of them writes them; the runs' periods must agree within
/// kSamePeriod (vem-yx-motion writes 10 significant digits, vem-yx-rvt the shortest text that
/// reads back), else it refuses (common::Refusal). Returns the number of runs used.
int write_spectra(std::ostream& out, const std::vector<PlannedRun>& plan,
                  const std::vector<RunResult>& results);

/// A number as the suite's CSV files write it: 9 significant digits, empty when not finite.
std::string number_text(double value);

}  // namespace suite
