// vem-yx-eql: the strain-compatible ground of a run folder, by the equivalent-linear method.
// The analysis is a value; the folder vem-yx-eql/ is written from it. vem-yx-suite calls these
// functions directly.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/ground.h"
#include "common/settings.h"
#include "eql/eql_input.h"
#include "eql/eql_mode.h"
#include "eql/equivalent_linear.h"
#include "eql/frequency_dependent.h"
#include "eql/input_copy.h"
#include "eql/soil.h"
#include "motion/ground_options.h"
#include "run/load_run.h"

namespace eql {

/// What a user may choose beyond the run folder.
struct EqlOptions {
  std::optional<double> acc_unit;               ///< overrides accunit of /motin/
  std::optional<int> input_layer;               ///< --input-layer: overrides inlay of /motin/
  std::optional<common::InputType> input_type;  ///< --input-type: overrides intype of /motin/
  common::ComplexModulus complex_modulus = common::ComplexModulus::kSeed;  ///< --complex-modulus
  /// --strain-limit: an effective strain [%] above it ends the iteration, not converged.
  std::optional<double> strain_limit_pct;
  IterationMethod method = IterationMethod::kAnderson;  ///< --method
  std::optional<EqlMode> mode;  ///< --eql-mode: overrides mode of /eqlin/ (default time)
};

/// The strain-compatible analysis of a run: its iteration, the ground it ends on, what the files
/// need.
struct EqlAnalysis {
  EqlInput input;                  ///< /eqlin/ and /eqtab/ as read, with the lines they span
  InputLayout layout;              ///< the lines of the input that its copy changes
  std::vector<LayerCurve> curves;  ///< of the input's layers above the half-space
  /// Of the computational layers above the half-space: each its input layer's curve.
  std::vector<LayerCurve> computational_curves;
  double acc_unit = 0.0;        ///< accunit: of the options, else of /motin/
  motion::GroundChoice ground;  ///< where the motion is given, the complex modulus
  IterationResult result;       ///< every step, and the strain-compatible properties
  /// The strain-compatible ground: the computational layers (run.ground), the half-space last.
  std::vector<common::Layer> layers;
  bool converged = false;
  std::optional<double> strain_limit_pct;       ///< of the options
  EqlMode mode = EqlMode::kTime;                ///< of the options, else of /eqlin/
  std::optional<int> input_layer;               ///< of the options, as given
  std::optional<common::InputType> input_type;  ///< of the options, as given
  /// In the modes whose properties depend on frequency: those of the strain-compatible ground
  /// (`layers` then holds the properties at each layer's mean frequency, for its depths).
  motion::FrequencyProperties frequency_properties;
};

/// The analysis of the loaded run `run` (it must have a record and a unit). Refuses with
/// common::Refusal.
EqlAnalysis analyse(const run::LoadedRun& run, const EqlOptions& options);

/// What writing the folder tells: the console lines of standard output and standard error, and
/// the exit status (0, or kExitNotConverged when every file is written but the iteration did
/// not converge, or stopped at an effective strain above the strain limit).
struct EqlReport {
  std::string out, err;
  int status = 0;
};

/// Writes dir/vem-yx-eql/ from `analysis`: the input copy and its record, iterations.csv,
/// curves.csv, the run files of vem-yx run there (in-process), and vem-yx-motion/ computed with
/// `motion_threads` threads. All of it is made in a new folder that replaces the old one whole
/// (common::FolderWriter). A file that cannot be written, or a stop of vem-yx there, is a
/// common::Refusal with its status that leaves the old folder as it was. Takes no lock: the
/// caller holds the run folder's.
EqlReport write_eql_folder(const std::filesystem::path& dir, const run::LoadedRun& run,
                           const EqlAnalysis& analysis, int motion_threads = 2);

/// The whole program: `args` is its command line without the program name (a run folder,
/// --acc-unit F, --strain-limit PCT, --help, --version). Tells on `out` what it did and on `err`
/// why it could not. Returns the exit status. Keeps no state between calls.
int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace eql
