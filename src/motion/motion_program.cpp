#include "motion/motion_program.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "common/run_files.h"
#include "common/settings.h"
#include "common/stop.h"
#include "common/text_input.h"
#include "motion/ground_motions.h"
#include "motion/motion_input.h"
#include "motion/response_spectrum.h"
#include "run/load_run.h"
#include "spectral/record_filter.h"

namespace motion {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "vem-yx-motion";
constexpr double kDefaultDamping = 0.05;
constexpr double kFirstPeriod = 0.01, kLastPeriod = 10.0;
constexpr int kDefaultPeriodCount = 100;

/// A problem that ends the program with `status`; `what()` is the console text.
struct Refusal : std::runtime_error {
  Refusal(int exit_status, const std::string& text)
      : std::runtime_error(text), status(exit_status) {}
  int status;
};

[[noreturn]] void refuse(const std::string& text) { throw Refusal(kExitBadRun, text); }

struct Options {
  fs::path run_dir = ".";
  std::optional<double> acc_unit;
  std::optional<std::string> periods_file;
  std::vector<double> damping{kDefaultDamping};
  int threads = 2;
};

/// What the program takes from the run folder, read as vem-yx reads it.
struct RunData {
  common::Settings settings;
  std::vector<common::Layer> layers;  // layer 1 first, the half-space last
  std::vector<double> record;         // N values, zero-filled
  std::string frag;                   // frag, 5 columns
  std::optional<double> acc_unit;     // accunit of /motin/
};

std::string where(const fs::path& dir) {
  return dir == "." ? std::string("this folder") : dir.string();
}

/// Reads vem-yx.idt and its record through the program's own reader: the same checks and
/// messages. A stop for missing record data ends with kExitNoData, any other with kExitBadRun.
RunData read_run(const fs::path& dir) {
  const fs::path input_path = dir / common::kInputFileName;
  std::ifstream input(input_path, std::ios::binary);
  if (!input)
    refuse(std::string("there is no readable ") + common::kInputFileName + " in " + where(dir) +
           ": run vem-yx-motion in a run folder, or name the folder");
  RunData data;
  try {
    run::LoadedRun loaded = run::load_run(dir);
    data.acc_unit = read_acc_unit(input);
    data.settings = loaded.input.settings;
    data.layers = std::move(loaded.input.layers);
    data.record = std::move(loaded.record);
    data.frag = loaded.input.frag;
  } catch (const common::Stop& stop) {
    throw common::refusal_of(stop,
                             std::string(common::kInputFileName) + " or its record cannot be used");
  } catch (const common::Refusal& refusal) {
    throw Refusal(refusal.status == common::kExitNoData ? kExitNoData : kExitBadRun,
                  refusal.what());
  }
  if (data.settings.ifrag <= 0)
    throw Refusal(kExitNoData, std::string(common::kInputFileName) + " names no record (ifrag = " +
                                   std::to_string(data.settings.ifrag) +
                                   "): there is no motion to follow through the ground");
  return data;
}

/// The record as the analysis uses it: through the filter twice when ifinp > 0, else once, as
/// the spectra of Acci-yx.frd show it.
std::vector<double> input_motion(const common::Settings& settings, std::vector<double> record) {
  const spectral::FilterSettings filter{settings.time_step, settings.bandwidth, settings.low_cut,
                                        settings.high_cut};
  const spectral::TransformPlan plan(record.size());
  try {
    if (settings.ifinp > 0) spectral::filter_record(record, filter, plan);
    spectral::filter_record(record, filter, plan);
  } catch (const common::Stop& stop) {
    refuse(std::string("the record cannot be filtered as vem-yx filters it:\n") + stop.what());
  }
  return record;
}

// As printf's "%.10g" writes it, without its cost: most of a run's text is these numbers.
std::string number(double value) {
  char text[32];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10);
  return std::string(text, result.ptr);
}

std::vector<double> read_periods(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) refuse("cannot read the periods file " + path);
  common::LineReader lines(in);
  std::vector<double> periods;
  std::string line;
  for (int number_of_line = 1; lines.next_line(line); ++number_of_line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    const auto last = line.find_last_not_of(" \t");
    double period = 0;
    if (!common::parse_real(std::string_view(line).substr(first, last - first + 1), period) ||
        !(period > 0) || !std::isfinite(period))
      refuse("line " + std::to_string(number_of_line) + " of the periods file " + path +
             " is not a positive period in seconds");
    periods.push_back(period);
  }
  if (periods.empty()) refuse("the periods file " + path + " holds no period");
  std::sort(periods.begin(), periods.end());
  periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
  return periods;
}

/// The files of the folder, written as the run files are: each a new file that replaces the
/// old one only when every one of them is complete, so that a failed write leaves the old
/// files, never a half-written one or a folder of mixed runs, and a link in a file's place is
/// replaced, never written through.
class FolderFiles {
 public:
  /// `shown`: the folder as the console names it.
  FolderFiles(fs::path folder, fs::path shown)
      : folder_(std::move(folder)), shown_(std::move(shown)) {}

  void add(const std::string& name, const std::string& text) {
    files_.push_back(std::make_unique<common::OutputFile>());
    common::OutputFile& file = *files_.back();
    guarded(name, [&] {
      file.open(folder_ / name, false);
      file << text;
      file.finish();
    });
  }

  void commit() {
    for (const auto& file : files_) guarded(file->name(), [&] { file->commit(); });
  }

 private:
  template <typename Action>
  void guarded(const std::string& name, Action action) {
    try {
      action();
    } catch (const common::Stop&) {
      throw Refusal(kExitFileFault, "cannot write " + (shown_ / name).string() +
                                        ": the folder's files are left as they were");
    }
  }

  fs::path folder_, shown_;
  std::vector<std::unique_ptr<common::OutputFile>> files_;
};

/// The output folder, made when missing; a link or anything but a folder in its place is refused.
fs::path make_folder(const fs::path& dir) {
  const fs::path folder = dir / kMotionFolderName;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode))
      refuse(folder.string() + " exists and is not a folder (a link or a file): move it away");
    return folder;
  }
  if (::mkdir(folder.c_str(), 0755) != 0)
    refuse("cannot make the folder " + folder.string() + ": " + std::strerror(errno));
  return folder;
}

/// A motion in the layout of a record file, so that it can be the record of another run.
std::string record_text(const std::string& title, const std::string& frag,
                        const std::string& frag_text, std::span<const double> values) {
  std::string text = title;
  // The reader takes the first line whose columns 1..5 hold the frag for the frag line.
  if (common::columns(text, 1, 5) == frag) text = "# " + text;
  text += '\n';
  text += frag + "   " + frag_text + '\n';
  for (const double v : values) text += number(v) + '\n';
  return text;
}

struct SpectrumRow {
  double period, damping, input, surface;
};

Options parse_options(const std::vector<std::string>& args, std::ostream& out, bool& help_only) {
  Options options;
  CLI::App app{
      "Motions in the ground of a vem-yx run: the surface acceleration, response spectra of the\n"
      "input and surface motions and the profile of peaks, in the folder vem-yx-motion/.",
      kProgram};
  std::string run_dir = ".";
  std::string damping_list;
  app.add_option("RUN_FOLDER", run_dir, "the run folder (default: the working folder)");
  app.add_option("--acc-unit", options.acc_unit,
                 "the acceleration one record unit stands for, in length units of thickl per s^2 "
                 "(0.01 for cm/s^2 with metres, 9.80665 for g with metres); overrides /motin/")
      ->check(CLI::PositiveNumber);
  app.add_option("--periods", options.periods_file,
                 "a file with one period in seconds per line (default: 100 periods from 0.01 s "
                 "to 10 s, logarithmically spaced)");
  app.add_option("--damping", damping_list,
                 "damping ratios of the response spectra as fractions, comma-separated "
                 "(default 0.05)");
  app.add_option("--threads", options.threads,
                 "1 to compute everything on one thread; by default the input's response "
                 "spectrum is computed on a second thread beside the ground's motions")
      ->check(CLI::Range(1, 2));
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
      "Without it the strain and stress columns stay empty.\n\n"
      "Exit status: 0 done; 1 the input, the record or an output cannot be used; 3 no record\n"
      "data; 5 a file cannot be written (the folder's files are left as they were); 64 a wrong\n"
      "command line.");
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    help_only = true;
    return options;
  } catch (const CLI::ParseError& error) {
    throw Refusal(kExitUsage, std::string(error.what()) + "; see vem-yx-motion --help");
  }
  options.run_dir = run_dir;
  if (!damping_list.empty()) {
    options.damping.clear();
    std::stringstream list(damping_list);
    for (std::string item; std::getline(list, item, ',');) {
      double value = 0;
      if (!common::parse_real(item, value) || !(value > 0) || !(value < 1))
        throw Refusal(kExitUsage,
                      "--damping takes fractions of critical damping between 0 and "
                      "1, comma-separated (0.05,0.02), not \"" +
                          damping_list + "\"");
      options.damping.push_back(value);
    }
  }
  return options;
}

}  // namespace

int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    bool help_only = false;
    const Options options = parse_options(args, out, help_only);
    if (help_only) return kExitDone;

    RunData run = read_run(options.run_dir);
    const std::vector<double> periods =
        options.periods_file ? read_periods(*options.periods_file)
                             : log_spaced_periods(kFirstPeriod, kLastPeriod, kDefaultPeriodCount);
    const std::optional<double> acc_unit = options.acc_unit ? options.acc_unit : run.acc_unit;
    const double tint = run.settings.time_step;
    const int n_layers = static_cast<int>(run.layers.size());

    const std::vector<double> input = input_motion(run.settings, run.record);
    const std::size_t n = input.size();
    // The input's spectrum needs nothing of the ground: on a second thread it is computed while
    // this one computes the ground's motions and then the surface's spectrum. Each thread plans
    // its own transforms.
    const auto spectrum_of = [&](std::span<const double> motion,
                                 std::shared_ptr<TransformCache> transforms) {
      ResponseSpectrum spectrum(motion, tint, kPaddingFactor * n, std::move(transforms));
      std::vector<double> psa;
      for (const double damping : options.damping)
        for (const double period : periods)
          psa.push_back(spectrum.pseudo_acceleration(period, damping));
      return psa;
    };
    std::future<std::vector<double>> input_psa_later;
    if (options.threads > 1)
      input_psa_later = std::async(std::launch::async, spectrum_of, std::span<const double>(input),
                                   std::make_shared<TransformCache>());
    const auto transforms = std::make_shared<TransformCache>();
    const GroundMotions ground =
        ground_motions(input, tint, run.layers, acc_unit, transforms.get());
    const std::vector<double> surface_psa = spectrum_of(ground.surface, transforms);
    const std::vector<double> input_psa =
        input_psa_later.valid() ? input_psa_later.get() : spectrum_of(input, transforms);
    std::vector<SpectrumRow> rows;
    std::size_t next = 0;
    for (const double damping : options.damping)
      for (const double period : periods) {
        rows.push_back({period, damping, input_psa[next], surface_psa[next]});
        ++next;
      }

    const fs::path folder = make_folder(options.run_dir);
    const std::string folder_name =
        (options.run_dir == "." ? fs::path(kMotionFolderName) : folder).string();
    // Said once every file is in place.
    std::string said;
    const auto written = [&](const std::string& name, const std::string& what) {
      said += std::string(kProgram) + ": " + (fs::path(folder_name) / name).string() + ": " + what +
              '\n';
    };

    const std::string motion_note = std::to_string(n) + " values at " + number(tint) + " s";
    FolderFiles files(folder, folder_name);
    files.add(
        "input.acc",
        record_text("Input motion of vem-yx-motion: the record after the filter, " + motion_note,
                    run.frag, "input (outcrop) acceleration", input));
    written("input.acc", "the input motion, " + motion_note + ", in the record layout");
    files.add("surface.acc",
              record_text(
                  "Surface motion of vem-yx-motion for the input as outcrop motion, " + motion_note,
                  run.frag, "surface acceleration", ground.surface));
    written("surface.acc", "the surface acceleration, " + motion_note + ", in the record layout");

    std::string spectra = "period_s,damping,psa_input,psa_surface,ratio\n";
    for (const SpectrumRow& row : rows)
      spectra += number(row.period) + ',' + number(row.damping) + ',' + number(row.input) + ',' +
                 number(row.surface) + ',' + number(row.surface / row.input) + '\n';
    files.add("spectra.csv", spectra);
    written("spectra.csv", "response spectra at " + std::to_string(periods.size()) +
                               " periods for " + std::to_string(options.damping.size()) +
                               " damping ratio(s)");

    std::string profile = "layer,depth_top,depth_mid,pga_top,max_strain_mid,max_stress_mid\n";
    double depth = 0;
    for (int k = 0; k < n_layers; ++k) {
      const auto j = static_cast<std::size_t>(k);
      profile += std::to_string(k + 1) + ',' + number(depth) + ',';
      const bool soil = k + 1 < n_layers;
      if (soil) profile += number(depth + 0.5 * run.layers[j].thickness);
      profile += ',' + number(ground.peak_acceleration_top[j]) + ',';
      if (soil && acc_unit)
        profile +=
            number(100.0 * ground.peak_strain_mid[j]) + ',' + number(ground.peak_stress_mid[j]);
      else
        profile += ',';
      profile += '\n';
      if (soil) depth += run.layers[j].thickness;
    }
    files.add("profile.csv", profile);
    written("profile.csv", "peaks at the top and middle of " + std::to_string(n_layers) +
                               " layers" + (acc_unit ? "" : " (no strain or stress: no unit)"));

    double pga_input = 0;
    for (const double v : input) pga_input = std::max(pga_input, std::abs(v));
    const double pga_surface = ground.peak_acceleration_top.front();
    const std::size_t first_count = periods.size();  // the rows of the first damping ratio
    std::size_t max_surface = 0, max_ratio = 0;
    for (std::size_t i = 0; i < first_count; ++i) {
      if (rows[i].surface > rows[max_surface].surface) max_surface = i;
      if (rows[i].surface / rows[i].input > rows[max_ratio].surface / rows[max_ratio].input)
        max_ratio = i;
    }
    std::string summary = "quantity,value\n";
    const auto add = [&](const char* name, double value) {
      summary += std::string(name) + ',' + number(value) + '\n';
    };
    add("pga_input", pga_input);
    add("pga_surface", pga_surface);
    add("pga_ratio", pga_surface / pga_input);
    add("damping", options.damping.front());
    add("max_psa_surface", rows[max_surface].surface);
    add("period_max_psa_surface", rows[max_surface].period);
    add("max_psa_ratio", rows[max_ratio].surface / rows[max_ratio].input);
    add("period_max_psa_ratio", rows[max_ratio].period);
    add("n_points", static_cast<double>(n));
    add("time_step", tint);
    if (acc_unit) add("acc_unit", *acc_unit);
    files.add("summary.csv", summary);
    written("summary.csv", "peak accelerations and spectral peaks");
    files.commit();
    out << said;

    if (!acc_unit)
      out << kProgram
          << ": strain and stress need the acceleration one record unit stands for: give it "
             "with --acc-unit F or a /motin/ section in vem-yx.idt (a header line, then accunit "
             "in length units of thickl per s^2, e.g. 0.01 for cm/s^2 with metres)\n";
    return kExitDone;
  } catch (const Refusal& refusal) {
    err << kProgram << ": " << refusal.what() << '\n';
    return refusal.status;
  }
}

}  // namespace motion
