// vem-yx-motion: the motions in the ground of a run, its response spectra and profile of peaks.
// The analysis is a value; the folder vem-yx-motion/ is written from it. vem-yx-eql and
// vem-yx-suite call these functions directly.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/ground.h"
#include "common/settings.h"
#include "motion/ground_motions.h"
#include "run/load_run.h"

namespace motion {

/// What a user may choose beyond the run folder.
struct MotionOptions {
  std::optional<double> acc_unit;     ///< overrides accunit of /motin/
  std::vector<double> periods;        ///< the spectra's periods [s]; empty: the default 100
  std::vector<double> damping{0.05};  ///< the spectra's damping ratios, the first summarised
  /// 1 keeps everything on one thread, 2 computes the input's spectrum on a second; 0 (the
  /// program's default) takes two only where they pay (see two_threads_pay).
  int threads = 0;
  std::optional<int> input_layer;               ///< --input-layer: overrides inlay of /motin/
  std::optional<common::InputType> input_type;  ///< --input-type: overrides intype of /motin/
  common::ComplexModulus complex_modulus = common::ComplexModulus::kSeed;  ///< --complex-modulus
  /// When given, the ground's motions in place of ground_motions on the run's layers, for the
  /// input as analysed (vem-yx-eql's grounds whose properties depend on frequency), with the
  /// run's transforms.
  std::function<GroundMotions(std::span<const double> input, TransformCache* transforms)>
      ground_motions;
};

/// The motions of a run: the input, the ground's motions and both response spectra.
struct Motions {
  std::vector<common::Layer> layers;     ///< the computational ground, layer 1 first
  std::vector<int> layer_number;         ///< the input's layer of each computational layer
  std::vector<int> sublayer;             ///< its number within that layer, from 1
  common::InputLocation input_location;  ///< where the input motion is given, on `layers`
  common::ComplexModulus complex_modulus = common::ComplexModulus::kSeed;
  /// σ'v at the middle of every soil layer in the unit of gmod, where the weights are known;
  /// else empty.
  std::vector<double> vertical_effective_stress;
  std::string frag;                ///< frag of the record, 5 columns
  double time_step = 0.0;          ///< tint
  std::optional<double> acc_unit;  ///< accunit, when known: strains and stresses need it
  std::vector<double> input;       ///< the record as analysed, N values
  GroundMotions ground;
  std::vector<double> periods;  ///< ascending
  std::vector<double> damping;
  /// Pseudo-accelerations, damping ratio by damping ratio, each over every period.
  std::vector<double> psa_input, psa_surface;
  /// vem-yx-eql's mode of a ground whose properties depend on frequency ("ka02", "fdel"): a
  /// last row of summary.csv, so that the folder names how its ground was found. Empty for
  /// every other ground, whose summary has no such row.
  std::string eql_mode;
};

/// The periods of a periods file (one period in seconds a line, blank lines passed over), sorted
/// and without repeats. Refuses (2) a line that is not a period within [1e-4 s, 1e4 s], naming
/// the line, and a file without periods; the file is read as common::read_text_lines reads.
std::vector<double> read_periods(const std::string& path);

/// The analysis of the loaded run `run` (it must have a record). Refuses (common::Refusal) a
/// record vem-yx would not filter.
Motions analyse(const run::LoadedRun& run, const MotionOptions& options);

/// Writes the folder vem-yx-motion/ in the run folder `dir` from `motions`: a new folder that
/// replaces the old one whole (common::FolderWriter), a link in the folder's place refused.
/// Returns what it wrote, a line a file, for the console. A file that cannot be written is a
/// Refusal (5) that leaves the old folder as it was. Takes no lock: the caller holds the run
/// folder's.
std::string write_motion_folder(const std::filesystem::path& dir, const Motions& motions);

/// The whole program: `args` is its command line without the program name (a run folder,
/// --acc-unit F, --periods FILE, --damping LIST, --threads N, --help, --version). Tells on `out`
/// what it wrote and on `err` why it could not. Returns the exit status. Safe to call from
/// several threads at once.
int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace motion
