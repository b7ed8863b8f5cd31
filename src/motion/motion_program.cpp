#include "motion/motion_program.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/companion_cli.h"
#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/folder_writer.h"
#include "common/run_files.h"
#include "common/settings.h"
#include "common/stop.h"
#include "common/text_input.h"
#include "motion/ground_motions.h"
#include "motion/ground_options.h"
#include "motion/motion_input.h"
#include "motion/response_spectrum.h"
#include "run/ground_sections.h"

namespace motion {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "vem-yx-motion";
constexpr double kFirstPeriod = 0.01, kLastPeriod = 10.0;
constexpr int kDefaultPeriodCount = 100;
// The periods a spectrum may be asked for: far beyond both ends of any structure's, and where
// the oscillator's frequency neither vanishes nor overflows (a period of 1e-100 s gave a PSA of
// 0, one of 1e-160 s NaN).
constexpr double kShortestPeriod = 1e-4, kLongestPeriod = 1e4;

[[noreturn]] void refuse(const std::string& text) { common::refuse(common::kExitBadInput, text); }

std::string number(double value) { return common::csv_number(value, common::kMotionDigits); }

struct ProgramOptions {
  fs::path run_dir = ".";
  MotionOptions motion;
  std::optional<std::string> periods_file;
};

/// The options of the command line; none when --help or --version has been answered.
std::optional<ProgramOptions> parse_options(const std::vector<std::string>& args,
                                            std::ostream& out) {
  ProgramOptions options;
  CLI::App app{
      "Motions in the ground of a vem-yx run: the surface acceleration, response spectra of the\n"
      "input and surface motions and the profile of peaks, in the folder vem-yx-motion/.",
      kProgram};
  std::string run_dir = ".";
  std::string damping_list;
  app.add_option("RUN_FOLDER", run_dir, "the run folder (default: the working folder)");
  app.add_option("--acc-unit", options.motion.acc_unit,
                 "the acceleration one record unit stands for, in length units of thickl per s^2 "
                 "(0.01 for cm/s^2 with metres, 9.80665 for g with metres); overrides /motin/")
      ->check(CLI::Validator(
          [](std::string& text) {
            double value = 0;
            return common::parse_real(text, value) && usable_acc_unit(value)
                       ? std::string()
                       : std::string("takes a number ") + kAccUnitRange + ", not " +
                             common::quoted(text);
          },
          "F"));
  app.add_option("--periods", options.periods_file,
                 "a file with one period in seconds per line (default: 100 periods from 0.01 s "
                 "to 10 s, logarithmically spaced)");
  app.add_option("--damping", damping_list,
                 "damping ratios of the response spectra as fractions, comma-separated "
                 "(default 0.05)");
  app.add_option("--threads", options.motion.threads,
                 "1 to compute everything on one thread, 2 to compute the input's response "
                 "spectrum on a second thread beside the ground's motions; by default two "
                 "where a core is idle and the record is long (16384 values at 100 periods)")
      ->check(common::number_check("1 or 2", 1, 2, false, true));
  GroundOverrides ground;
  add_ground_options(app, ground);
  app.footer(
      "Files written in RUN_FOLDER/vem-yx-motion/:\n"
      "  input.acc    the input motion (the record after vem-yx's filter) in the record layout\n"
      "  surface.acc  the free-surface acceleration, in the record layout\n"
      "  spectra.csv  period_s,damping,psa_input,psa_surface,ratio\n"
      "  profile.csv  layer,depth_top,depth_mid,pga_top,max_strain_mid,max_stress_mid\n"
      "  summary.csv  quantity,value\n"
      "The acceleration unit comes from --acc-unit or a section of vem-yx.idt:\n"
      "  /motin/\n"
      "       accunit\n"
      "    0.01\n"
      "       inlay  intype\n"
      "    3  2\n"
      "Without it the strain and stress columns stay empty. The second group (optional) gives\n"
      "the record at the top of layer inlay (default nlay, the half-space) as an outcrop motion\n"
      "(intype 1, the default) or the motion within the ground (2); --input-layer and\n"
      "--input-type override it.\n\n"
      "Exit status: 0 done; 2 the input, the record or the periods file cannot be used; 3 no\n"
      "record data; 4 the spectral window is refused; 5 a file cannot be read or written (the\n"
      "folder is left as it was); 64 a wrong command line or option value; 1 an internal error.");
  if (!common::parse_command_line(app, args, out)) return std::nullopt;
  options.run_dir = run_dir;
  options.motion.input_layer = ground.input_layer;
  options.motion.input_type = ground.input_type;
  options.motion.complex_modulus = ground.complex_modulus;
  if (!damping_list.empty()) {
    options.motion.damping.clear();
    std::stringstream list(damping_list);
    for (std::string item; std::getline(list, item, ',');) {
      double value = 0;
      if (!common::parse_real(item, value) || !(value > 0) || !(value < 1))
        common::refuse(common::kExitUsage,
                       "--damping takes fractions of critical damping between 0 and "
                       "1, comma-separated (0.05,0.02), not " +
                           common::quoted(damping_list));
      options.motion.damping.push_back(value);
    }
  }
  return options;
}

/// Stops when a computed motion, peak or spectral value is not finite: such a value is never
/// written as a number. The ground is blamed (2) when a layer lies beyond the computation's
/// range, the program (1) otherwise.
void require_finite(const Motions& motions) {
  const GroundMotions& ground = motions.ground;
  std::string what;
  const auto first_bad = [](std::span<const double> values) {
    return std::find_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }) -
           values.begin();
  };
  const auto layer_of = [](std::size_t j) { return "layer " + std::to_string(j + 1); };
  if (const auto i = first_bad(ground.surface); i < std::ssize(ground.surface))
    what =
        "the surface acceleration at " + number(static_cast<double>(i) * motions.time_step) + " s";
  else if (const auto j = first_bad(ground.peak_acceleration_top);
           j < std::ssize(ground.peak_acceleration_top))
    what = "the peak acceleration (pga_top) at the top of " + layer_of(j);
  else if (const auto j = first_bad(ground.peak_strain_mid); j < std::ssize(ground.peak_strain_mid))
    what = "the peak strain (max_strain_mid) at the middle of " + layer_of(j);
  else if (const auto j = first_bad(ground.peak_stress_mid); j < std::ssize(ground.peak_stress_mid))
    what = "the peak stress (max_stress_mid) at the middle of " + layer_of(j);
  else if (const auto j = first_bad(ground.peak_relative_displacement_top);
           j < std::ssize(ground.peak_relative_displacement_top))
    what = "the peak relative displacement (max_rel_disp_top) at the top of " + layer_of(j);
  else if (const auto j = first_bad(ground.peak_relative_velocity_top);
           j < std::ssize(ground.peak_relative_velocity_top))
    what = "the peak relative velocity (max_rel_vel_top) at the top of " + layer_of(j);
  else {
    const std::size_t count = motions.periods.size();
    for (const auto* psa : {&motions.psa_input, &motions.psa_surface}) {
      if (const auto k = first_bad(*psa); k < std::ssize(*psa)) {
        what = std::string("the pseudo-acceleration of the ") +
               (psa == &motions.psa_input ? "input" : "surface") + " at the period " +
               number(motions.periods[static_cast<std::size_t>(k) % count]) + " s and damping " +
               number(motions.damping[static_cast<std::size_t>(k) / count]);
        break;
      }
    }
  }
  if (what.empty()) return;
  const std::string cause = ground_beyond_range(motions.layers, motions.time_step);
  if (!cause.empty()) refuse(what + " is not finite: " + cause);
  common::refuse(common::kExitInternal,
                 what + " is not finite, although the input looks usable: an internal error");
}

}  // namespace

namespace {

// The input's spectrum on a second thread saves its time only where a core is idle to take it
// and the spectrum is long enough to outweigh the thread's start, its own plans and its fresh
// memory. Measured as processes on a 15-core machine at a load of 3 to 5 (docs/performance.md):
// on 1024 and on 8192 values at 100 periods the second thread cost CPU time and saved no wall
// time, on the 20-layer benchmark ground as on the 5 layers of the example; beside two busy
// loops on two cores it was faster only by taking a larger share of them. In-process, with its
// memory warm, the benchmark ground's run took 55 ms on two threads against 70 on one. So two
// threads only from twice that spectrum's work up. `work`: values × periods × damping ratios
// of one spectrum. The load is the 1-minute average of runnable tasks (/proc/loadavg); where
// it cannot be read, one thread.
bool two_threads_pay(std::size_t work) {
  constexpr std::size_t kLeastWork = std::size_t{16384} * 100;
  const unsigned cores = std::thread::hardware_concurrency();
  if (work < kLeastWork || cores < 2) return false;
  std::ifstream loadavg("/proc/loadavg");
  double load = 0;
  if (!(loadavg >> load)) return false;
  return load + 1.0 < static_cast<double>(cores);
}

}  // namespace

std::vector<double> read_periods(const std::string& path) {
  const std::vector<std::string> lines = common::read_text_lines(path, "the periods file");
  std::vector<double> periods;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    const std::size_t number_of_line = index + 1;
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    const auto last = line.find_last_not_of(" \t");
    double period = 0;
    if (!common::parse_real(std::string_view(line).substr(first, last - first + 1), period) ||
        !(period > 0) || !std::isfinite(period))
      refuse("line " + std::to_string(number_of_line) + " of the periods file " +
             common::quoted(path) + " is not a positive period in seconds");
    if (!(period >= kShortestPeriod && period <= kLongestPeriod))
      refuse("line " + std::to_string(number_of_line) + " of the periods file " +
             common::quoted(path) + ": the period " + number(period) +
             " s is outside [1e-4 s, 1e4 s]");
    periods.push_back(period);
  }
  if (periods.empty()) refuse("the periods file " + common::quoted(path) + " holds no period");
  std::sort(periods.begin(), periods.end());
  periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
  return periods;
}

Motions analyse(const run::LoadedRun& run, const MotionOptions& options) {
  run::require_record(run, "there is no motion to follow through the ground");
  Motions motions;
  const GroundChoice choice =
      resolve_ground(run, options.input_layer, options.input_type, options.complex_modulus);
  motions.layers = run.ground.layers;
  motions.layer_number = run.ground.layer;
  motions.sublayer = run.ground.sublayer;
  motions.input_location = choice.location;
  motions.complex_modulus = choice.complex_modulus;
  if (const std::optional<common::UnitWeights> weights =
          run::read_unit_weights(run.text, run.sections))
    motions.vertical_effective_stress = common::mid_layer_vertical_stress(motions.layers, *weights);
  if (choice.complex_modulus == common::ComplexModulus::kDormieux)
    for (std::size_t k = 0; k < motions.layers.size(); ++k)
      if (!(motions.layers[k].damping_ratio <= 0.5))
        refuse("hh = " + number(motions.layers[k].damping_ratio) + " of layer " +
               std::to_string(motions.layer_number[k]) + " of /lyinf/ is above 0.5, which the " +
               "dormieux complex modulus, G(sqrt(1 - 4h^2) + 2ih), cannot take");
  motions.frag = run.input.frag;
  motions.time_step = run.settings.time_step;
  motions.acc_unit = options.acc_unit ? options.acc_unit : read_acc_unit(run);
  motions.periods = options.periods.empty()
                        ? log_spaced_periods(kFirstPeriod, kLastPeriod, kDefaultPeriodCount)
                        : options.periods;
  motions.damping = options.damping;
  motions.input = run::analysed_record(run.settings, run.record);
  const double tint = motions.time_step;
  const std::size_t n = motions.input.size();
  // The input's spectrum needs nothing of the ground: on a second thread it is computed while
  // this one computes the ground's motions and then the surface's spectrum. Each thread plans
  // its own transforms.
  const auto spectrum_of = [&](std::span<const double> motion,
                               std::shared_ptr<TransformCache> transforms) {
    ResponseSpectrum spectrum(motion, tint, kPaddingFactor * n, std::move(transforms));
    std::vector<double> psa;
    for (const double damping : motions.damping)
      for (const double period : motions.periods)
        psa.push_back(spectrum.pseudo_acceleration(period, damping));
    return psa;
  };
  std::future<std::vector<double>> input_psa_later;
  const bool two_threads =
      options.threads == 0 ? two_threads_pay(n * motions.periods.size() * motions.damping.size())
                           : options.threads > 1;
  if (two_threads)
    input_psa_later =
        std::async(std::launch::async, spectrum_of, std::span<const double>(motions.input),
                   std::make_shared<TransformCache>());
  const auto transforms = std::make_shared<TransformCache>();
  motions.ground =
      options.ground_motions
          ? options.ground_motions(motions.input, transforms.get())
          : ground_motions(motions.input, tint, motions.layers, motions.acc_unit,
                           {motions.complex_modulus, motions.input_location}, transforms.get());
  motions.psa_surface = spectrum_of(motions.ground.surface, transforms);
  motions.psa_input =
      input_psa_later.valid() ? input_psa_later.get() : spectrum_of(motions.input, transforms);
  require_finite(motions);
  return motions;
}

std::string write_motion_folder(const fs::path& dir, const Motions& motions) {
  const fs::path folder = dir / common::kMotionFolder;
  const std::string folder_name = (dir == "." ? fs::path(common::kMotionFolder) : folder).string();
  // Said once every file is in place.
  std::string said;
  const auto written = [&](const std::string& name, const std::string& what) {
    said +=
        std::string(kProgram) + ": " + (fs::path(folder_name) / name).string() + ": " + what + '\n';
  };
  const std::size_t n = motions.input.size();
  const double tint = motions.time_step;
  const std::size_t n_layers = motions.layers.size();
  const GroundMotions& ground = motions.ground;

  const std::string motion_note = std::to_string(n) + " values at " + number(tint) + " s";
  // Said as before for the input of vem-yx, the outcrop motion of the half-space.
  const bool within = motions.input_location.type == common::InputType::kWithin;
  const bool at_half_space = motions.input_location.layer + 1 == n_layers;
  const std::string input_layer =
      std::to_string(motions.layer_number[motions.input_location.layer]);
  const std::string input_kind =
      within ? "within at the top of layer " + input_layer
             : (at_half_space ? std::string("outcrop") : "outcrop of layer " + input_layer);
  const std::string input_as =
      within ? "as the motion within the ground at the top of layer " + input_layer
             : (at_half_space ? std::string("as outcrop motion")
                              : "as outcrop motion of layer " + input_layer);
  common::FolderWriter files(folder, folder_name);
  files.write(common::kInputMotionFile,
              common::record_layout(
                  "Input motion of vem-yx-motion: the record after the filter, " + motion_note,
                  motions.frag, "   input (" + input_kind + ") acceleration", motions.input,
                  common::RecordValues::kTenSignificant));
  written(common::kInputMotionFile, "the input motion, " + motion_note + ", in the record layout");
  files.write(common::kSurfaceMotionFile,
              common::record_layout(
                  "Surface motion of vem-yx-motion for the input " + input_as + ", " + motion_note,
                  motions.frag, "   surface acceleration", ground.surface,
                  common::RecordValues::kTenSignificant));
  written(common::kSurfaceMotionFile,
          "the surface acceleration, " + motion_note + ", in the record layout");

  common::CsvWriter spectra(common::kMotionSpectraHeader, common::kMotionDigits);
  std::size_t next = 0;
  for (const double damping : motions.damping)
    for (const double period : motions.periods) {
      const double input = motions.psa_input[next], surface = motions.psa_surface[next];
      spectra.number(period).number(damping).number(input).number(surface).number(surface / input);
      spectra.end_row();
      ++next;
    }
  files.write(common::kMotionSpectraFile, spectra.str());
  written(common::kMotionSpectraFile,
          "response spectra at " + std::to_string(motions.periods.size()) + " periods for " +
              std::to_string(motions.damping.size()) + " damping ratio(s)");

  common::CsvWriter profile(common::kProfileHeader, common::kMotionDigits);
  double depth = 0;
  for (std::size_t j = 0; j < n_layers; ++j) {
    const bool soil = j + 1 < n_layers;
    profile.integer(motions.layer_number[j]).number(depth);
    if (soil)
      profile.number(depth + 0.5 * motions.layers[j].thickness);
    else
      profile.empty();
    profile.number(ground.peak_acceleration_top[j]);
    if (soil && motions.acc_unit)
      profile.number(100.0 * ground.peak_strain_mid[j]).number(ground.peak_stress_mid[j]);
    else
      profile.empty().empty();
    profile.integer(motions.sublayer[j]);
    if (motions.acc_unit)
      profile.number(ground.peak_relative_displacement_top[j])
          .number(ground.peak_relative_velocity_top[j]);
    else
      profile.empty().empty();
    // τ/σ'v where the weights of the layers are known (the unit weights of /eqlin/).
    if (soil && motions.acc_unit && j < motions.vertical_effective_stress.size() &&
        motions.vertical_effective_stress[j] > 0.0)
      profile.number(ground.peak_stress_mid[j] / motions.vertical_effective_stress[j]);
    else
      profile.empty();
    profile.end_row();
    if (soil) depth += motions.layers[j].thickness;
  }
  files.write(common::kProfileFile, profile.str());
  written(common::kProfileFile, "peaks at the top and middle of " + std::to_string(n_layers) +
                                    " layers" +
                                    (motions.acc_unit ? "" : " (no strain or stress: no unit)"));

  double pga_input = 0;
  for (const double v : motions.input) pga_input = std::max(pga_input, std::abs(v));
  const double pga_surface = ground.peak_acceleration_top.front();
  const std::size_t first_count = motions.periods.size();  // the rows of the first damping ratio
  std::size_t max_surface = 0, max_ratio = 0;
  const auto ratio = [&](std::size_t i) { return motions.psa_surface[i] / motions.psa_input[i]; };
  for (std::size_t i = 0; i < first_count; ++i) {
    if (motions.psa_surface[i] > motions.psa_surface[max_surface]) max_surface = i;
    if (ratio(i) > ratio(max_ratio)) max_ratio = i;
  }
  common::CsvWriter summary(common::kSummaryHeader, common::kMotionDigits);
  const auto add = [&](const char* name, double value) {
    summary.text(name).number(value).end_row();
  };
  add("pga_input", pga_input);
  add("pga_surface", pga_surface);
  add("pga_ratio", pga_surface / pga_input);
  add("damping", motions.damping.front());
  add("max_psa_surface", motions.psa_surface[max_surface]);
  add("period_max_psa_surface", motions.periods[max_surface]);
  add("max_psa_ratio", ratio(max_ratio));
  add("period_max_psa_ratio", motions.periods[max_ratio]);
  add("n_points", static_cast<double>(n));
  add("time_step", tint);
  if (motions.acc_unit) add("acc_unit", *motions.acc_unit);
  add("n_padded", static_cast<double>(ground.n_padded));
  summary.text("complex_modulus").text(common::complex_modulus_name(motions.complex_modulus));
  summary.end_row();
  add("input_layer", static_cast<double>(motions.layer_number[motions.input_location.layer]));
  summary.text("input_type")
      .text(motions.input_location.type == common::InputType::kWithin ? "within" : "outcrop")
      .end_row();
  if (!motions.eql_mode.empty()) summary.text("eql_mode").text(motions.eql_mode).end_row();
  files.write(common::kSummaryFile, summary.str());
  written(common::kSummaryFile, "peak accelerations and spectral peaks");
  files.commit();
  return said;
}

int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return common::told_refusal(kProgram, err, [&] {
    const std::optional<ProgramOptions> parsed = parse_options(args, out);
    if (!parsed) return common::kExitDone;
    ProgramOptions options = *parsed;
    const common::FolderLock lock = common::lock_companion_folder(options.run_dir);
    const run::LoadedRun run = run::load_run(options.run_dir);
    if (run.has_record() &&
        common::lies_in(run.dir / run.input.record_file, run.dir / common::kMotionFolder))
      refuse("the record file " + common::quoted(run.input.record_file) + " lies in " +
             common::kMotionFolder + "/, which this run replaces: move it out of the folder");
    if (options.periods_file) options.motion.periods = read_periods(*options.periods_file);
    const Motions motions = analyse(run, options.motion);
    out << write_motion_folder(options.run_dir, motions);
    if (!motions.ground.padding_converged)
      out << kProgram << ": the motions of " << motions.ground.n_padded
          << " padded points still differ from those of half as many by more than "
          << number(kPaddingAgreement)
          << " of their peaks: the ground rings on for longer than the padding can hold (an "
             "undamped ground?); the files hold the longest padding's motions\n";
    if (!motions.acc_unit)
      out << kProgram
          << ": strain and stress need the acceleration one record unit stands for: give it "
             "with --acc-unit F or a /motin/ section in vem-yx.idt (a header line, then accunit "
             "in length units of thickl per s^2, e.g. 0.01 for cm/s^2 with metres)\n";
    return common::kExitDone;
  });
}

}  // namespace motion
