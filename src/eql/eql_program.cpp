#include "eql/eql_program.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>

#include "common/companion_cli.h"
#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/folder_writer.h"
#include "common/ground.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "motion/ground_options.h"
#include "motion/motion_input.h"
#include "motion/motion_program.h"
#include "motion/varying_ground.h"
#include "run/run_driver.h"

namespace eql {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "vem-yx-eql";
constexpr const char* kDescription =
    "Finds the strain-compatible ground of a run folder by the equivalent-linear method: linear\n"
    "analyses of the ground under the record, each layer's shear modulus and damping taken from\n"
    "its modulus-reduction and damping curves at an effective strain of the analysis before,\n"
    "until they agree. Run it in a run folder (or name the folder) whose vem-yx.idt has the\n"
    "sections /eqlin/ (and /eqtab/ for tabulated curves) and /motin/ (the record's unit).";

/// A stop of the readers of /eqlin/, /eqtab/ and the unit: the section's line and the stop
/// text, as vem-yx shows its own input's faults.
common::Refusal input_refusal(const common::Stop& stop) {
  std::string text = std::string(common::kInputFileName) + " cannot be used:";
  const std::string lines = stop.what();
  if (!lines.empty()) text += "\n" + lines;
  const std::string stop_text = common::stop_text(stop.code);
  if (!stop_text.empty()) text += "\n" + stop_text;
  return common::Refusal(common::exit_status(stop.code), text);
}

/// `text` as a positive finite number, all of it; none otherwise.
std::optional<double> positive_number(const std::string& text) {
  double number = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || !(number > 0.0) ||
      !std::isfinite(number))
    return std::nullopt;
  return number;
}

struct ProgramOptions {
  fs::path run_dir = ".";
  EqlOptions eql;
};

/// The options of the command line; none when --help or --version has been answered.
std::optional<ProgramOptions> parse_options(const std::vector<std::string>& args,
                                            std::ostream& out) {
  CLI::App app{kDescription, kProgram};
  std::string run_dir = ".";
  std::string acc_unit;
  app.add_option("RUN_FOLDER", run_dir, "the run folder (default: the working folder)");
  // Converted here rather than by CLI11, whose conversion through long double can round twice:
  // the unit is the double nearest to its text, as it is when /motin/ gives it.
  app.add_option("--acc-unit", acc_unit,
                 "the acceleration one record unit stands for, in length units of thickl per s² "
                 "(0.01 for cm/s² with metres); overrides accunit of /motin/")
      ->type_name("F")
      ->check(CLI::Validator(
          [](std::string& text) {
            const std::optional<double> value = positive_number(text);
            return value && motion::usable_acc_unit(*value)
                       ? std::string()
                       : std::string("takes a number ") + motion::kAccUnitRange + ", not " +
                             common::quoted(text);
          },
          ""));
  std::optional<double> strain_limit;
  app.add_option("--strain-limit", strain_limit,
                 "an effective strain [%] that no layer may exceed: the iteration stops there, "
                 "the folder is written as for a run that did not converge, exit status 6")
      ->type_name("PCT")
      ->check(common::number_check("a strain in percent above 0", 0.0, 1e6, true));
  std::string method = "anderson";
  app.add_option("--method", method,
                 "how each analysis's properties follow from those before: anderson (Anderson "
                 "mixing of the log strains, safeguarded; the default) or substitution (the "
                 "properties the analysis before gave)")
      ->type_name("anderson|substitution")
      ->check(CLI::IsMember({"anderson", "substitution"}));
  std::string mode;
  app.add_option("--eql-mode", mode,
                 "how the effective strains are taken: time (one a layer, ratio times the peak "
                 "strain; the default), ka02 (per frequency, Kausel and Assimaki's smoothed "
                 "strain spectrum) or fdel (per frequency, the strain spectrum over its peak); "
                 "overrides mode of /eqlin/")
      ->type_name("time|ka02|fdel")
      ->check(CLI::IsMember({"time", "ka02", "fdel"}).description(""));
  motion::GroundOverrides ground;
  motion::add_ground_options(app, ground);
  app.footer(
      "Files written in RUN_FOLDER/vem-yx-eql/:\n"
      "  vem-yx.idt      the input with the strain-compatible gmod and hh on the layer lines and\n"
      "                  without /eqlin/ and /eqtab/ (with /split/: the sublayers as layers,\n"
      "                  no /split/); the record file beside it\n"
      "  vem-yx.odt, Acci-yx.frd, Ampo-yx.frd   the run files of that ground, as vem-yx writes "
      "them\n"
      "  vem-yx-motion/  the motions of that ground, as vem-yx-motion writes them\n"
      "  iterations.csv  every layer's (and sublayer's) effective strain, properties, the "
      "properties\n"
      "                  used and the residual in every analysis (iteration), rejected trials\n"
      "                  included\n"
      "  curves.csv      the curves the analysis used, sampled for plots\n"
      "With --eql-mode ka02 or fdel (properties that depend on frequency, which vem-yx cannot\n"
      "take): vem-yx-motion/, iterations.csv (at each layer's mean frequency), curves.csv and\n"
      "  properties.csv  layer,frequency_hz,g_ratio,damping_pct of the final analysis\n"
      "and neither the input copy nor vem-yx's run files.\n\n"
      "Exit status: 0 converged; 2 the input or its record cannot be used; 3 no record data; 4\n"
      "the spectral window is refused; 5 a file cannot be read or written; 6 not converged\n"
      "within maxit or an effective strain above --strain-limit (every file written); 64 a\n"
      "wrong command line; 1 an internal error.");
  if (!common::parse_command_line(app, args, out)) return std::nullopt;
  ProgramOptions options;
  options.run_dir = run_dir;
  if (!acc_unit.empty()) options.eql.acc_unit = positive_number(acc_unit);
  options.eql.strain_limit_pct = strain_limit;
  options.eql.method =
      method == "substitution" ? IterationMethod::kSubstitution : IterationMethod::kAnderson;
  if (!mode.empty()) options.eql.mode = eql_mode_named(mode);
  options.eql.input_layer = ground.input_layer;
  options.eql.input_type = ground.input_type;
  options.eql.complex_modulus = ground.complex_modulus;
  return options;
}

/// Computational layer `j` (from 0) as messages name it: its input layer, and its sublayer
/// when /split/ is given.
std::string layer_name(const run::LoadedRun& run, std::size_t j) {
  std::string name = "layer " + std::to_string(run.ground.layer[j]);
  if (run.split) name += ", sublayer " + std::to_string(run.ground.sublayer[j]);
  return name;
}

std::string iterations_csv(const IterationResult& result, const common::Ground& ground) {
  common::CsvWriter csv(common::kIterationsHeader, common::kShortestDigits);
  for (std::size_t i = 0; i < result.steps.size(); ++i)
    for (std::size_t j = 0; j < result.steps[i].layers.size(); ++j) {
      const LayerStep& layer = result.steps[i].layers[j];
      csv.integer(static_cast<long long>(i + 1)).integer(ground.layer[j]);
      csv.number(layer.strain_eff_pct).number(layer.g_ratio).number(layer.damping_pct);
      csv.number(layer.gmod).number(100.0 * layer.change).integer(layer.limited ? 1 : 0);
      csv.integer(ground.sublayer[j]);
      csv.number(layer.gmod_used).number(100.0 * layer.damping_used);
      csv.number(100.0 * layer.residual);
      csv.end_row();
    }
  return csv.str();
}

/// The curves the analysis used, sampled for plots: per curved layer 51 strains from 1e-4 % to
/// 10 %, 10 a decade, with the values the analysis takes there (held beyond the curve's end).
std::string curves_csv(const std::vector<LayerCurve>& curves) {
  common::CsvWriter csv(common::kCurvesHeader, common::kShortestDigits);
  for (std::size_t j = 0; j < curves.size(); ++j) {
    if (curves[j].model == CurveModel::kLinear) continue;
    for (int i = 0; i <= 50; ++i) {
      const double strain = std::pow(10.0, -4.0 + i / 10.0);
      const CurveValue value = layer_curve_value(curves[j], strain, 0.0);
      csv.integer(static_cast<long long>(j + 1)).number(strain);
      csv.number(value.g_ratio).number(value.damping_pct).end_row();
    }
  }
  return csv.str();
}

/// Copies the record file of the run in `from` beside the new input in `folder`. A name inside
/// the run folder keeps its place relative to the input; any other (absolute, or reaching above
/// the folder) is copied under its own file name, which the copy of the input then gives.
/// Returns that new name, if any. `shown` names `folder` in messages.
std::optional<std::string> copy_record(const fs::path& from, const fs::path& folder,
                                       const fs::path& shown, const InputLayout& layout) {
  const fs::path name(layout.record_name);
  bool inside = name.is_relative() && !name.empty();
  for (const fs::path& part : name)
    if (part == "..") inside = false;
  const fs::path target = inside ? name : name.filename();
  std::error_code error;
  if (target.has_parent_path()) fs::create_directories(folder / target.parent_path(), error);
  fs::copy_file(from / name, folder / target, fs::copy_options::overwrite_existing, error);
  if (error)
    common::refuse(common::kExitFileFault, "cannot copy the record file " + layout.record_name +
                                               " to " + (shown / target).string() + ": " +
                                               error.message());
  if (inside) return std::nullopt;
  return target.string();
}

std::string percent(double fraction) {
  std::ostringstream text;
  text.precision(4);
  text << 100.0 * fraction << " %";
  return text.str();
}

/// What the console tells after the folder is written: the iteration's end, the layers held
/// at their curve's end, then `written` (the writer's lines); the status and its reason.
EqlReport told_report(const run::LoadedRun& run, const EqlAnalysis& analysis,
                      const std::string& written) {
  const EqlInput& eql = analysis.input;
  const std::vector<IterationStep>& steps = analysis.result.steps;
  const double change = steps.back().change;
  std::ostringstream out;
  out << kProgram << ": " << (analysis.converged ? "converged" : "NOT converged") << " after "
      << steps.size() << (steps.size() == 1 ? " iteration" : " iterations") << ", last change "
      << percent(change) << " (tol " << eql.tol << " %)\n";
  std::size_t limited = 0;
  for (const LayerStep& layer : steps.back().layers) limited += layer.limited;
  if (limited > 0)
    out << kProgram << ": " << limited
        << " layer(s) strained beyond the end of their curve, held there (column limited of "
        << common::kIterationsFile << ")\n";
  out << written;
  EqlReport report;
  report.out = out.str();
  const int strained = analysis.result.strain_limit_layer;
  if (strained != 0) {
    std::ostringstream err;
    err << kProgram << ": the effective strain of "
        << layer_name(run, static_cast<std::size_t>(strained - 1)) << ", "
        << steps.back().layers[static_cast<std::size_t>(strained - 1)].strain_eff_pct
        << " % in iteration " << steps.size() << ", exceeds --strain-limit "
        << *analysis.strain_limit_pct
        << " %: the iteration stopped there; the files hold the ground of that iteration\n";
    report.err = err.str();
    report.status = common::kExitNotConverged;
  } else if (!analysis.converged) {
    std::ostringstream err;
    err << kProgram << ": not converged within maxit = " << eql.maxit
        << " iterations: the last change " << percent(change) << " is above tol = " << eql.tol
        << " %; the files hold the ground of the last iteration\n";
    report.err = err.str();
    report.status = common::kExitNotConverged;
  }
  return report;
}

/// The strain-compatible properties per frequency: one row per computational layer and grid
/// frequency, the layers from the top.
// The final analysis's motions into `work`, vem-yx-motion's folder within the strain-compatible
// one: `motions_of` makes them, with τ/σ'v from the unit weights of the input's /eqlin/ (the
// copy of the input has none). A refusal names the folder.
template <typename Motions>
void write_final_motions(const fs::path& work, const fs::path& folder, const EqlAnalysis& analysis,
                         Motions motions_of) {
  try {
    motion::Motions motions = motions_of();
    motions.vertical_effective_stress = common::mid_layer_vertical_stress(
        motions.layers, {analysis.input.gwl, analysis.input.gamw, analysis.input.grav});
    motion::write_motion_folder(work, motions);
  } catch (const common::Refusal& refusal) {
    throw common::Refusal(refusal.status, "the motions of the strain-compatible ground in " +
                                              folder.string() + ": " + refusal.what());
  }
}

std::string properties_csv(const EqlAnalysis& analysis, const common::Ground& ground) {
  common::CsvWriter csv(common::kPropertiesHeader, common::kShortestDigits);
  const motion::FrequencyProperties& properties = analysis.frequency_properties;
  for (std::size_t j = 0; j < properties.gmod.size(); ++j)
    for (std::size_t i = 0; i < properties.points(); ++i) {
      csv.integer(ground.layer[j]).number(static_cast<double>(i) * properties.step_hz);
      csv.number(properties.gmod[j][i] / ground.layers[j].modulus);
      csv.number(100.0 * properties.damping[j][i]).end_row();
    }
  return csv.str();
}

/// vem-yx-eql/ of a ground whose properties depend on frequency: vem-yx cannot take it, so
/// neither the input copy nor vem-yx's run files; the motions of the final analysis,
/// iterations.csv, curves.csv and properties.csv.
EqlReport write_frequency_dependent_folder(const fs::path& dir, const run::LoadedRun& run,
                                           const EqlAnalysis& analysis, int motion_threads) {
  const fs::path folder = dir / common::kEqlFolder;
  common::FolderWriter files(folder, folder);
  const fs::path work = files.path();
  files.write(common::kIterationsFile, iterations_csv(analysis.result, run.ground));
  files.write(common::kCurvesFile, curves_csv(analysis.curves));
  files.write(common::kPropertiesFile, properties_csv(analysis, run.ground));
  motion::MotionOptions motion_options;
  motion_options.acc_unit = analysis.acc_unit;
  motion_options.threads = motion_threads;
  motion_options.input_layer = analysis.input_layer;
  motion_options.input_type = analysis.input_type;
  motion_options.complex_modulus = analysis.ground.complex_modulus;
  const motion::VaryingGround ground(run.ground.layers, analysis.frequency_properties,
                                     {analysis.ground.complex_modulus, analysis.ground.location});
  motion_options.ground_motions = [&](std::span<const double> input,
                                      motion::TransformCache* transforms) {
    return motion::varying_ground_motions(input, run.settings.time_step, ground, analysis.acc_unit,
                                          transforms);
  };
  write_final_motions(work, folder, analysis, [&] {
    motion::Motions motions = motion::analyse(run, motion_options);
    // The properties at each layer's mean frequency, for what the folder tells of the layers.
    motions.layers = analysis.layers;
    motions.eql_mode = eql_mode_name(analysis.mode);
    return motions;
  });
  files.commit();
  std::ostringstream out;
  out << kProgram << ": mode " << eql_mode_name(analysis.mode)
      << ": the properties depend on frequency, which vem-yx cannot take: no "
      << common::kInputFileName << " copy and no vem-yx run files (" << common::kEchoFileName
      << ", " << common::kSpectrumFileName << ", " << common::kResponseFileName << ") in "
      << common::kEqlFolder << "/\n";
  out << kProgram << ": wrote the strain-compatible ground in " << folder.string() << ": "
      << common::kMotionFolder << "/, " << common::kIterationsFile << ", "
      << common::kPropertiesFile << ", " << common::kCurvesFile << "\n";
  return told_report(run, analysis, out.str());
}

}  // namespace

EqlAnalysis analyse(const run::LoadedRun& run, const EqlOptions& options) {
  run::require_record(run, "there is no motion to analyse");
  EqlAnalysis analysis;
  const std::vector<common::Layer>& layers = run.input.layers;
  // An --input-layer beyond the ground is refused before any work.
  analysis.ground =
      motion::resolve_ground(run, options.input_layer, options.input_type, options.complex_modulus);
  try {
    const std::optional<double> acc_unit =
        options.acc_unit ? options.acc_unit : motion::read_acc_unit(run);
    analysis.layout = read_input_layout(run.text, run.sections);
    analysis.input = read_eql_input(run.text, run.sections, static_cast<int>(layers.size()));
    analysis.curves = layer_curves(analysis.input, layers);
    if (!acc_unit)
      throw common::Stop(common::kStopBadInput,
                         " / The strains need the record's unit: give accunit in a /motin/ "
                         "section or the option --acc-unit in IDT-file /");
    analysis.acc_unit = *acc_unit;
  } catch (const common::Stop& stop) {
    throw input_refusal(stop);
  }
  const std::vector<double> input = run::analysed_record(run.settings, run.record);
  const EqlInput& eql = analysis.input;
  IterationSettings settings{eql.ratio, eql.tol, eql.maxit, run.settings.time_step,
                             analysis.acc_unit};
  analysis.strain_limit_pct = options.strain_limit_pct;
  if (options.strain_limit_pct) settings.strain_limit_pct = *options.strain_limit_pct;
  settings.method = options.method;
  // Every computational layer iterates on its own strain, with the curve of its input layer.
  const common::Ground& ground = run.ground;
  std::vector<std::string> names;
  for (std::size_t j = 0; j + 1 < ground.size(); ++j) {
    analysis.computational_curves.push_back(
        analysis.curves[static_cast<std::size_t>(ground.layer[j] - 1)]);
    names.push_back(layer_name(run, j));
  }
  const motion::GroundModel model{analysis.ground.complex_modulus, analysis.ground.location};
  analysis.mode = options.mode ? *options.mode : eql.mode.value_or(EqlMode::kTime);
  analysis.input_layer = options.input_layer;
  analysis.input_type = options.input_type;
  if (analysis.mode == EqlMode::kTime) {
    analysis.result =
        iterate(input, settings, ground.layers, analysis.computational_curves, model, names);
  } else {
    FrequencyDependentResult varying = iterate_frequency_dependent(
        analysis.mode, input, settings, ground.layers, analysis.computational_curves, model, names);
    analysis.result = std::move(varying.iteration);
    analysis.frequency_properties = std::move(varying.properties);
  }
  analysis.layers = with_properties(ground.layers, analysis.result.properties);
  analysis.converged = analysis.result.converged;
  return analysis;
}

EqlReport write_eql_folder(const fs::path& dir, const run::LoadedRun& run,
                           const EqlAnalysis& analysis, int motion_threads) {
  if (analysis.mode != EqlMode::kTime)
    return write_frequency_dependent_folder(dir, run, analysis, motion_threads);
  const fs::path folder = dir / common::kEqlFolder;
  // Everything, vem-yx's run files and the motions too, is made in a folder of its own that
  // takes the old one's place only when complete: never a new input beside old run files.
  common::FolderWriter files(folder, folder);
  const fs::path work = files.path();
  const std::optional<std::string> record_name =
      copy_record(run.dir, work, folder, analysis.layout);
  // With /split/ the copy holds the computational ground itself, so that it describes exactly
  // the ground of the final motions.
  const std::string copy =
      strain_compatible_input(run.text, analysis.layout, analysis.input, analysis.layers,
                              record_name, run.split ? &run.ground : nullptr);
  files.write(common::kInputFileName, copy);
  files.write(common::kIterationsFile, iterations_csv(analysis.result, run.ground));
  files.write(common::kCurvesFile, curves_csv(analysis.curves));

  // The strain-compatible ground as vem-yx and vem-yx-motion see it: through its written input.
  // A ground beyond vem-yx's limits gets no run files of vem-yx; everything else is the same.
  const std::string beyond_vem_yx = run::beyond_vem_yx(copy);
  const bool with_run_files = beyond_vem_yx.empty();
  if (with_run_files) {
    std::ostringstream run_console;
    const int run_status = run::execute(work, run_console);
    if (run_status != common::kExitDone)
      common::refuse(run_status,
                     "vem-yx stopped in " + folder.string() + ":\n" + run_console.str());
  }
  motion::MotionOptions motion_options;
  motion_options.acc_unit = analysis.acc_unit;
  motion_options.threads = motion_threads;
  // The copy's layers are the computational ones: the input is given at the same layer, and
  // profile.csv names the input's layers and sublayers as the analysis did.
  motion_options.input_layer = static_cast<int>(analysis.ground.location.layer) + 1;
  motion_options.input_type = analysis.ground.location.type;
  motion_options.complex_modulus = analysis.ground.complex_modulus;
  write_final_motions(work, folder, analysis, [&] {
    motion::Motions motions = motion::analyse(run::load_run(work), motion_options);
    if (motions.layers.size() == run.ground.size()) {
      motions.layer_number = run.ground.layer;
      motions.sublayer = run.ground.sublayer;
    }
    return motions;
  });
  files.commit();

  std::ostringstream out;
  if (!with_run_files)
    out << kProgram << ": " << beyond_vem_yx << ": no vem-yx run files (" << common::kEchoFileName
        << ", " << common::kSpectrumFileName << ", " << common::kResponseFileName << ") in "
        << common::kEqlFolder << "/\n";
  out << kProgram << ": wrote the strain-compatible ground in " << folder.string()
      << ": vem-yx.idt, the record, " << (with_run_files ? "the run files, " : "")
      << common::kMotionFolder << "/, " << common::kIterationsFile << "\n";
  return told_report(run, analysis, out.str());
}

int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return common::told_refusal(kProgram, err, [&] {
    const std::optional<ProgramOptions> options = parse_options(args, out);
    if (!options) return common::kExitDone;
    const common::FolderLock lock = common::lock_companion_folder(options->run_dir);
    const run::LoadedRun run = run::load_run(options->run_dir);
    // An --input-layer beyond this ground is refused before any work.
    motion::resolve_ground(run, options->eql.input_layer, options->eql.input_type,
                           options->eql.complex_modulus);
    // The old folders are replaced whole: a record in one of them would be gone.
    for (const char* replaced : {common::kEqlFolder, common::kMotionFolder})
      if (run.has_record() && common::lies_in(run.dir / run.input.record_file, run.dir / replaced))
        common::refuse(common::kExitBadInput,
                       "the record file " + common::quoted(run.input.record_file) + " lies in " +
                           replaced + "/, which this run replaces: move it out of the folder");
    const EqlReport report = write_eql_folder(options->run_dir, run, analyse(run, options->eql));
    out << report.out;
    err << report.err;
    return report.status;
  });
}

}  // namespace eql
