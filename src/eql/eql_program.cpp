#include "eql/eql_program.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <streambuf>
#include <system_error>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/run_files.h"
#include "common/settings.h"
#include "common/stop.h"
#include "eql/eql_input.h"
#include "eql/equivalent_linear.h"
#include "eql/input_copy.h"
#include "motion/motion_input.h"
#include "motion/motion_program.h"
#include "run/input_data.h"
#include "run/record_file.h"
#include "run/run_driver.h"

namespace eql {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    R"(Usage: vem-yx-eql [RUN_FOLDER] [--acc-unit F]

Finds the strain-compatible ground of a run folder by the equivalent-linear method: linear
analyses of the ground under the record, each layer's shear modulus and damping taken from its
modulus-reduction and damping curves at an effective strain of the analysis before, until they
agree. Run it in a run folder (or name the folder) whose vem-yx.idt has the sections /eqlin/
(and /eqtab/ for tabulated curves) and /motin/ (the record's unit). It writes the folder
vem-yx-eql/ with:
  vem-yx.idt      the input with the strain-compatible gmod and hh on the layer lines and
                  without /eqlin/ and /eqtab/; the record file beside it
  vem-yx.odt, Acci-yx.frd, Ampo-yx.frd   the run files of that ground, as vem-yx writes them
  vem-yx-motion/  the motions of that ground, as vem-yx-motion writes them
  iterations.csv  every layer's effective strain and properties in every iteration

Options:
  --acc-unit F    the acceleration one record unit stands for, in length units of thickl per
                  s² (0.01 for cm/s² with metres); overrides accunit of /motin/
  --help          this text

Exit status: 0 converged; 2 the input cannot be used; 3 no record data; 4 the spectral window
is refused; 5 a file cannot be written; 6 not converged within maxit (every file written);
64 a wrong command line; 1 an internal error.
)";

/// Takes whatever is written and keeps nothing: the run's echo is the copy's business.
class DiscardBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

/// An end of the program before its normal end; `what()` is the console text.
struct Refusal : std::runtime_error {
  Refusal(int exit_status, const std::string& text)
      : std::runtime_error(text), status(exit_status) {}
  int status;
};

struct Options {
  fs::path dir = ".";
  std::optional<double> acc_unit;
  std::string acc_unit_text;
  bool help = false;
};

Options parse_options(const std::vector<std::string>& args) {
  Options options;
  bool have_dir = false;
  const auto usage = [](const std::string& what) {
    throw Refusal(kExitUsage, what + "; see vem-yx-eql --help");
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--acc-unit" || arg.starts_with("--acc-unit=")) {
      std::string value;
      if (arg == "--acc-unit") {
        if (i + 1 >= args.size()) usage("--acc-unit needs a value");
        value = args[++i];
      } else {
        value = arg.substr(std::string("--acc-unit=").size());
      }
      double number = 0.0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
      if (error != std::errc() || end != value.data() + value.size() || !(number > 0.0) ||
          !std::isfinite(number))
        usage("--acc-unit takes a positive number, not \"" + value + "\"");
      options.acc_unit = number;
      options.acc_unit_text = value;
    } else if (arg.starts_with('-') && arg != "-") {
      usage("unknown option " + arg);
    } else if (have_dir) {
      usage("more than one run folder");
    } else {
      options.dir = arg;
      have_dir = true;
    }
  }
  return options;
}

std::string where(const fs::path& dir) {
  return dir == "." ? std::string("this folder") : dir.string();
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in || fs::is_directory(path))
    throw Refusal(common::exit_status(common::kStopFileFault),
                  std::string("there is no readable ") + common::kInputFileName + " in " +
                      where(path.parent_path()) +
                      ": run vem-yx-eql in a run folder, or name the folder");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A stop of the run's own readers ends vem-yx-eql with the run's exit status and lines.
[[noreturn]] void refuse_stop(const common::Stop& stop) {
  std::string text = std::string(common::kInputFileName) + " cannot be used:";
  const std::string lines = stop.what();
  if (!lines.empty()) text += "\n" + lines;
  const std::string stop_text = common::stop_text(stop.code);
  if (!stop_text.empty()) text += "\n" + stop_text;
  throw Refusal(common::exit_status(stop.code), text);
}

struct Run {
  std::string text;
  common::Settings settings;          ///< as the run uses them: N the record's padded length
  std::vector<common::Layer> layers;  ///< nlay layers
  std::vector<double> record;
  InputLayout layout;
  std::optional<double> acc_unit;
  EqlInput eql;
  std::vector<LayerCurve> curves;
};

/// Everything the analysis reads, through the run's own readers first: a folder that vem-yx
/// refuses is refused the same way.
Run read_run(const fs::path& dir, const Options& options) {
  Run run;
  run.text = read_text(dir / common::kInputFileName);
  try {
    std::istringstream input(run.text);
    DiscardBuffer discard_buffer;
    std::ostream discard(&discard_buffer);
    const run::RunInput read = run::read_input_data(input, discard);
    run.settings = read.settings;
    run.layers = read.layers;
    if (run.settings.ifrag <= 0)
      throw common::Stop(common::kStopNoData,
                         " / ifrag = " + std::to_string(run.settings.ifrag) +
                             " of /file_frag/ names no record: there is no motion to analyse "
                             "in IDT-file /");
    run.record = run::read_run_record(read, dir, discard);
    run.settings.n_points = static_cast<int>(run.record.size());
    if (!options.acc_unit) {
      run::LoadedRun sections;
      sections.text = run.text;
      sections.sections = run::InputSections(run.text);
      try {
        run.acc_unit = motion::read_acc_unit(sections);
      } catch (const common::Refusal& refusal) {
        throw Refusal(refusal.status, refusal.what());
      }
    } else {
      run.acc_unit = options.acc_unit;
    }
    run.layout = read_input_layout(run.text);
    run.eql = read_eql_input(run.text, static_cast<int>(run.layers.size()));
    run.curves = layer_curves(run.eql, run.layers);
    if (!run.acc_unit)
      throw common::Stop(common::kStopBadInput,
                         " / The strains need the record's unit: give accunit in a /motin/ "
                         "section or the option --acc-unit in IDT-file /");
  } catch (const common::Stop& stop) {
    refuse_stop(stop);
  }
  return run;
}

void write_file(const fs::path& path, const std::string& text) {
  try {
    common::write_whole_file(path, text);
  } catch (const common::Stop&) {
    throw Refusal(common::exit_status(common::kStopFileFault), "cannot write " + path.string());
  }
}

std::string csv_number(double value) { return exact_number(value); }

std::string iterations_csv(const IterationResult& result) {
  std::string text = "iteration,layer,strain_eff_pct,g_ratio,damping_pct,gmod,change_pct,limited\n";
  for (std::size_t i = 0; i < result.steps.size(); ++i)
    for (std::size_t j = 0; j < result.steps[i].layers.size(); ++j) {
      const LayerStep& layer = result.steps[i].layers[j];
      text += std::to_string(i + 1) + "," + std::to_string(j + 1) + "," +
              csv_number(layer.strain_eff_pct) + "," + csv_number(layer.g_ratio) + "," +
              csv_number(layer.damping_pct) + "," + csv_number(layer.gmod) + "," +
              csv_number(100.0 * layer.change) + "," + (layer.limited ? "1" : "0") + "\n";
    }
  return text;
}

/// The curves the analysis used, sampled for plots: per curved layer 51 strains from 1e-4 % to
/// 10 %, 10 a decade, with the values the analysis takes there (held beyond the curve's end).
std::string curves_csv(const std::vector<LayerCurve>& curves) {
  std::string text = "layer,strain_pct,g_ratio,damping_pct\n";
  for (std::size_t j = 0; j < curves.size(); ++j) {
    if (curves[j].model == CurveModel::kLinear) continue;
    for (int i = 0; i <= 50; ++i) {
      const double strain = std::pow(10.0, -4.0 + i / 10.0);
      const CurveValue value = layer_curve_value(curves[j], strain, 0.0);
      text += std::to_string(j + 1) + "," + csv_number(strain) + "," + csv_number(value.g_ratio) +
              "," + csv_number(value.damping_pct) + "\n";
    }
  }
  return text;
}

/// Copies the record file beside the new input. A name inside the run folder keeps its place
/// relative to the input; any other (absolute, or reaching above the folder) is copied under
/// its own file name, which the copy of the input then gives. Returns that new name, if any.
std::optional<std::string> copy_record(const fs::path& dir, const fs::path& folder,
                                       const InputLayout& layout) {
  const fs::path name(layout.record_name);
  bool inside = name.is_relative() && !name.empty();
  for (const fs::path& part : name)
    if (part == "..") inside = false;
  const fs::path target = inside ? name : name.filename();
  std::error_code error;
  if (target.has_parent_path()) fs::create_directories(folder / target.parent_path(), error);
  fs::copy_file(dir / name, folder / target, fs::copy_options::overwrite_existing, error);
  if (error)
    throw Refusal(common::exit_status(common::kStopFileFault),
                  "cannot copy the record file " + layout.record_name + " to " +
                      (folder / target).string() + ": " + error.message());
  if (inside) return std::nullopt;
  return target.string();
}

std::string percent(double fraction) {
  std::ostringstream text;
  text.precision(4);
  text << 100.0 * fraction << " %";
  return text.str();
}

}  // namespace

int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const Options options = parse_options(args);
    if (options.help) {
      out << kHelp;
      return 0;
    }
    const Run run = read_run(options.dir, options);

    std::vector<double> input;
    try {
      input = input_motion(run.settings, run.record);
    } catch (const common::Stop& stop) {
      refuse_stop(stop);
    }
    const IterationSettings settings{run.eql.ratio, run.eql.tol, run.eql.maxit,
                                     run.settings.time_step, *run.acc_unit};
    const IterationResult result = iterate(input, settings, run.layers, run.curves);

    // The strain-compatible ground: its input, record, run files, motions and iterations.
    const std::vector<common::Layer> layers = with_properties(run.layers, result.properties);
    const fs::path folder = options.dir / kEqlFolderName;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
      throw Refusal(common::exit_status(common::kStopFileFault),
                    "cannot make the folder " + folder.string() + ": " + error.message());
    const std::optional<std::string> record_name = copy_record(options.dir, folder, run.layout);
    write_file(folder / common::kInputFileName,
               strain_compatible_input(run.text, run.layout, run.eql, layers, record_name));
    write_file(folder / kIterationsFileName, iterations_csv(result));
    write_file(folder / kCurvesFileName, curves_csv(run.curves));

    std::ostringstream run_console;
    const int run_status = run::execute(folder, run_console);
    if (run_status != 0)
      throw Refusal(run_status, "vem-yx stopped in " + folder.string() + ":\n" + run_console.str());
    std::vector<std::string> motion_args = {folder.string()};
    if (options.acc_unit)
      motion_args.insert(motion_args.end(), {"--acc-unit", options.acc_unit_text});
    std::ostringstream motion_out;
    std::ostringstream motion_err;
    const int motion_status = motion::run_program(motion_args, motion_out, motion_err);
    if (motion_status != 0)
      throw Refusal(common::exit_status(common::kStopFileFault),
                    "vem-yx-motion failed in " + folder.string() + ":\n" + motion_err.str());

    const std::size_t iterations = result.steps.size();
    const double change = result.steps.back().change;
    out << "vem-yx-eql: " << (result.converged ? "converged" : "NOT converged") << " after "
        << iterations << (iterations == 1 ? " iteration" : " iterations") << ", last change "
        << percent(change) << " (tol " << run.eql.tol << " %)\n";
    std::size_t limited = 0;
    for (const LayerStep& layer : result.steps.back().layers) limited += layer.limited;
    if (limited > 0)
      out << "vem-yx-eql: " << limited
          << " layer(s) strained beyond the end of their curve, held there (column limited of "
          << kIterationsFileName << ")\n";
    out << "vem-yx-eql: wrote the strain-compatible ground in " << folder.string()
        << ": vem-yx.idt, the record, the run files, " << common::kMotionFolder << "/, "
        << kIterationsFileName << "\n";
    if (!result.converged) {
      err << "vem-yx-eql: not converged within maxit = " << run.eql.maxit
          << " iterations: the last change " << percent(change) << " is above tol = " << run.eql.tol
          << " %; the files hold the ground of the last iteration\n";
      return kExitNotConverged;
    }
    return 0;
  } catch (const Refusal& refusal) {
    err << "vem-yx-eql: " << refusal.what() << '\n';
    return refusal.status;
  }
}

}  // namespace eql
