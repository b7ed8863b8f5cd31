#include "plot/plot_program.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/companion_cli.h"
#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/folder_writer.h"
#include "common/format.h"
#include "common/run_file_reader.h"
#include "common/run_files.h"
#include "common/settings.h"
#include "common/version.h"
#include "plot/file_reading.h"
#include "plot/file_times.h"
#include "plot/frequency_dependent_plots.h"
#include "plot/iteration_plots.h"
#include "plot/motion_plots.h"
#include "plot/number_text.h"
#include "plot/peaks.h"
#include "plot/plot_scripts.h"
#include "plot/report_page.h"
#include "plot/run_description.h"
#include "plot/rvt_plots.h"
#include "plot/site_descriptors.h"
#include "plot/smoothing.h"
#include "plot/suite_plots.h"
#include "plot/true_frequency.h"
#include "run/input_data.h"

namespace plot {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "vem-yx-plot";

const char* const kRunAgain = ": the run files do not belong to this vem-yx.idt; run vem-yx again";

[[noreturn]] void refuse(const std::string& text) { common::refuse(common::kExitBadInput, text); }

/// Values of the run files have seven digits.
bool same_value(double file_value, double value) {
  return std::abs(file_value - value) <= 1e-6 * std::abs(value) + 1e-300;
}

/// The output run files of a run folder, beside what its input makes of them now.
struct RunFiles {
  std::vector<SpectrumRow> spectrum;
  ResponseFile response;
  std::string run_echo;      ///< vem-yx.odt, the echo of the run
  std::string current_echo;  ///< the echo a run of vem-yx.idt as it stands would write
  fs::path record_path;      ///< empty without a record
};

std::ifstream open_run_file(const run::LoadedRun& run, const char* name) {
  std::optional<std::ifstream> in = open_if_present(run.dir / name);
  if (!in)
    refuse(std::string("there is no readable ") + name + " in " + run.shown_dir() +
           ": run vem-yx-plot in a run directory after vem-yx has run there");
  return std::move(*in);
}

std::string whole_text(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

RunFiles read_run_files(const run::LoadedRun& run) {
  RunFiles files;
  {
    // The echo is written as the input is read: read it once more as it stands now.
    std::istringstream input(run.text);
    std::ostringstream echo;
    run::read_input_data(input, echo);
    files.current_echo = echo.str();
  }
  if (run.has_record()) {
    const fs::path name(run.input.record_file);
    files.record_path = name.is_absolute() ? name : run.dir / name;
  }
  std::ifstream echo = open_run_file(run, common::kEchoFileName);
  files.run_echo = whole_text(echo);
  try {
    std::ifstream spectrum = open_run_file(run, common::kSpectrumFileName);
    files.spectrum = spectral::read_spectrum_file(spectrum);
    std::ifstream response = open_run_file(run, common::kResponseFileName);
    files.response = layered::read_response_file(response);
  } catch (const common::BadRunFile& bad) {
    refuse(bad.what());
  }
  return files;
}

/// The oldest of the three output run files: the time of the run.
fs::file_time_type run_time(const fs::path& dir) {
  fs::file_time_type oldest = fs::file_time_type::max();
  for (const char* name :
       {common::kEchoFileName, common::kSpectrumFileName, common::kResponseFileName})
    oldest = std::min(oldest, fs::last_write_time(dir / name));
  return oldest;
}

/// The run files must be the latest run of the input as it is now: every value of its echo
/// the same, and no input file changed after them.
void check_fresh(const fs::path& dir, const RunFiles& files) {
  if (const auto difference = echo_difference(files.run_echo, files.current_echo))
    refuse("vem-yx.idt has changed since the run: " + *difference + "; run vem-yx again");
  std::error_code error;
  const auto written = run_time(dir);
  std::vector<fs::path> inputs = {dir / common::kInputFileName};
  if (!files.record_path.empty()) inputs.push_back(files.record_path);
  for (const fs::path& input : inputs) {
    const auto changed = fs::last_write_time(input, error);
    if (!error && changed > written + kCopyMargin)
      refuse(input.filename().string() + " was changed (" + local_time(changed) +
             ") after the run files were written (" + local_time(written) + "); run vem-yx again");
  }
}

/// Both run files must come from a run of this input: same N, frequencies and layers.
void check_belong_together(const run::LoadedRun& run, const RunFiles& files) {
  const int n = run.settings.n_points;
  const std::size_t m = static_cast<std::size_t>(n / 2 + 1);
  const double df = common::row_frequency(1, n, run.settings.time_step);
  const std::string expected =
      " rows where vem-yx.idt and its record give N = " + std::to_string(n) + " points and so " +
      std::to_string(m);
  if (files.spectrum.size() != m)
    refuse(std::string(common::kSpectrumFileName) + " has " +
           std::to_string(files.spectrum.size()) + expected + kRunAgain);
  if (files.response.rows.size() != m)
    refuse(std::string(common::kResponseFileName) + " has " +
           std::to_string(files.response.rows.size()) + " response" + expected + kRunAgain);
  if (!same_value(files.spectrum.front().frequency, df) ||
      !same_value(files.response.rows.front().frequency, df))
    refuse("the run files start at another frequency than df = 1/(N·tint) = " +
           readable_number(df, 7) + " Hz" + kRunAgain);

  const std::vector<common::Layer>& layers = run.input.layers;
  const std::size_t n_layers = layers.size();
  if (files.response.layers.size() != n_layers)
    refuse(std::string(common::kResponseFileName) + " has " +
           std::to_string(files.response.layers.size()) + " layers where vem-yx.idt has " +
           std::to_string(n_layers) + kRunAgain);
  for (std::size_t j = 0; j < n_layers; ++j) {
    const LayerRow& row = files.response.layers[j];
    if (!same_value(row.thickness, layers[j].thickness) ||
        !same_value(row.density, layers[j].density) ||
        !same_value(row.velocity, layers[j].velocity) ||
        !same_value(row.damping_ratio, layers[j].damping_ratio))
      refuse(std::string(common::kResponseFileName) + " shows layer " + std::to_string(j + 1) +
             " otherwise than vem-yx.idt" + kRunAgain);
  }
}

/// Two members of every point as two columns, the way the peak finders and the smoothing take
/// them.
template <typename Point>
std::pair<std::vector<double>, std::vector<double>> columns(std::span<const Point> points,
                                                            double Point::*x, double Point::*y) {
  std::pair<std::vector<double>, std::vector<double>> result;
  for (const Point& point : points) {
    result.first.push_back(point.*x);
    result.second.push_back(point.*y);
  }
  return result;
}

RunIdentity run_identity(const run::LoadedRun& run, bool with_run_files) {
  RunIdentity identity;
  identity.title = input_title(run.text);
  identity.record_file = run.input.record_file;
  identity.frag = run.input.frag.substr(0, run.input.frag.find_last_not_of(' ') + 1);
  std::error_code ignored;
  const fs::path absolute = fs::absolute(run.dir, ignored);
  identity.folder = absolute.lexically_normal().string();
  if (identity.folder.size() > 1 && identity.folder.ends_with('/')) identity.folder.pop_back();
  identity.run_time = with_run_files ? local_time(run_time(run.dir)) : std::string();
  identity.report_time = local_time(std::chrono::system_clock::now());
  identity.version = common::kVersion;
  return identity;
}

/// The layer table of the response file, as vem-yx would write it for `layers`: for a ground
/// beyond vem-yx, which writes no run files.
std::vector<LayerRow> layer_rows(std::span<const common::Layer> layers) {
  std::vector<LayerRow> rows;
  rows.reserve(layers.size());
  for (std::size_t j = 0; j < layers.size(); ++j) {
    const common::Layer& layer = layers[j];
    LayerRow row;
    row.number = static_cast<int>(j + 1);
    row.thickness = layer.thickness;
    row.density = layer.density;
    row.velocity = layer.velocity;
    row.damping_ratio = layer.damping_ratio;
    row.impedance_ratio =
        j + 1 < layers.size()
            ? (layer.density * layer.velocity) / (layers[j + 1].density * layers[j + 1].velocity)
            : 1.0;
    row.natural_period = 4.0 * layer.thickness / layer.velocity;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

Report describe_run(const run::LoadedRun& run) {
  // A ground beyond vem-yx has no run files: its report draws what the companions wrote.
  const bool with_run_files = run.vem_yx_can_run();
  RunFiles files;
  if (with_run_files) {
    files = read_run_files(run);
    check_fresh(run.dir, files);
    check_belong_together(run, files);
  } else if (run.has_record()) {
    const fs::path name(run.input.record_file);
    files.record_path = name.is_absolute() ? name : run.dir / name;
  }
  const common::Settings& settings = run.settings;  // as the run used them: N is the record's
  const int n = settings.n_points;

  const std::vector<ResponsePoint> response =
      with_run_files ? response_points(files.response.rows, n, settings.time_step)
                     : std::vector<ResponsePoint>();
  const auto [frequency, amplification] =
      columns<ResponsePoint>(response, &ResponsePoint::frequency, &ResponsePoint::amplification);
  const std::optional<Peak> highest = highest_point(frequency, amplification);
  const std::optional<Peak> fundamental = first_peak(frequency, amplification);

  // The record whose spectra the run wrote.
  const int passes = run::filter_passes(settings);
  const std::vector<double> analysed = run::analysed_record(settings, run.record);

  const int ifrag = settings.ifrag;
  Report report;
  report.plots.push_back(record_plot(run.record, analysed, settings.time_step, ifrag, passes));
  if (with_run_files) {
    const std::vector<SpectrumPoint> spectrum =
        spectrum_points(files.spectrum, n, settings.time_step);
    const auto [spectrum_frequency, fourier_amplitude] = columns<SpectrumPoint>(
        spectrum, &SpectrumPoint::frequency, &SpectrumPoint::fourier_amplitude);
    const std::vector<double> smoothed = konno_ohmachi(spectrum_frequency, fourier_amplitude);
    report.plots.push_back(fourier_plot(spectrum, smoothed, ifrag));
    report.plots.push_back(amplification_plot(response, fundamental));
    report.plots.push_back(input_surface_plot(response, ifrag));
  }
  report.plots.push_back(profile_plot(run.ground.layers, run.ground.layer));
  try {
    for (PlotFiles& plot : iteration_plots(run.dir, run.input.layers))
      report.plots.push_back(std::move(plot));
  } catch (const common::BadRunFile& bad) {
    refuse(bad.what());
  }
  const std::size_t run_plots = report.plots.size();
  MotionRun motion_run;
  motion_run.ifrag = ifrag;
  motion_run.input_motion = analysed;
  motion_run.time_step = settings.time_step;
  motion_run.frag = run.input.frag;
  motion_run.layers = run.ground.layers;
  motion_run.layer_number = run.ground.layer;
  motion_run.sublayer = run.ground.sublayer;
  motion_run.split = run.ground.size() != run.input.layers.size();
  motion_run.changed_inputs = {run.dir / common::kInputFileName};
  if (!files.record_path.empty()) motion_run.changed_inputs.push_back(files.record_path);
  const MotionPlots motion = motion_plots(run.dir, motion_run);
  report.motion_left_out = motion.left_out;
  report.plots.insert(report.plots.end(), motion.plots.begin(), motion.plots.end());
  if (motion.plots.empty())
    for (const char* name : kMotionPlotNames)
      for (const char* extension : {".dat", ".gp", ".svg"})
        report.stale.push_back(std::string(name) + extension);
  // vem-yx-rvt computes on the computational ground: a row of profile.csv per sublayer.
  const RvtPlots rvt = rvt_plots(run.dir, run.ground.layers, motion_run.changed_inputs);
  report.rvt_left_out = rvt.left_out;
  report.plots.insert(report.plots.end(), rvt.plots.begin(), rvt.plots.end());
  if (rvt.plots.empty())
    for (const char* name : kRvtPlotNames)
      for (const char* extension : {".dat", ".gp", ".svg"})
        report.stale.push_back(std::string(name) + extension);

  const std::vector<LayerRow> computed_layers =
      with_run_files ? std::vector<LayerRow>() : layer_rows(run.input.layers);
  ReportContent content;
  content.identity = run_identity(run, with_run_files);
  content.settings = settings;
  content.input_ndat = run.input.settings.n_points;
  content.filter_passes = passes;
  content.layers = with_run_files ? std::span<const LayerRow>(files.response.layers)
                                  : std::span<const LayerRow>(computed_layers);
  content.computational_layers = run.ground.size();
  content.split = run.split;
  content.without_run_files = run.beyond_vem_yx;
  content.highest = highest;
  content.fundamental = fundamental;
  content.plots = std::span<const PlotFiles>(report.plots).first(run_plots);
  content.motion = &motion;
  content.rvt = &rvt;
  content.site = site_descriptors(run.ground.layers);
  report.page = report_page(content);
  return report;
}

void make_plots(const fs::path& run_dir, std::ostream& out, std::ostream& err) {
  const run::LoadedRun run = run::load_run(run_dir);
  if (run.has_record() &&
      common::lies_in(run.dir / run.input.record_file, run.dir / common::kPlotFolder))
    common::refuse(common::kExitBadInput,
                   "the record file " + common::quoted(run.input.record_file) + " lies in " +
                       common::kPlotFolder +
                       "/, which this run replaces: move it out of the folder");
  const Report report = describe_run(run);
  if (!report.motion_left_out.empty())
    err << kProgram << ": " << common::kMotionFolder
        << "/ is left out of the report: " << report.motion_left_out
        << "; run vem-yx-motion again in this folder to refresh it\n";
  if (!report.rvt_left_out.empty())
    err << kProgram << ": " << common::kRvtFolder
        << "/ is left out of the report: " << report.rvt_left_out
        << "; run vem-yx-rvt again in this folder to refresh it\n";
  const fs::path folder = run_dir / common::kPlotFolder;
  write_report(folder, report);
  out << kProgram << ": " << report.plots.size() << " plots and the report are in "
      << folder.string() << "; open " << (folder / kReportPage).string() << " in a browser.\n";
}

int run_program(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "Draws the results of a vem-yx run. Run it in the run directory (or name the directory)\n"
      "after vem-yx has run there. It reads vem-yx.idt and the record it names, vem-yx.odt,\n"
      "Acci-yx.frd and Ampo-yx.frd, refuses run files that no longer belong to vem-yx.idt (a\n"
      "value changed, or an input file saved after the run) and writes the folder vem-yx-plots/.\n"
      "Given a suite folder (vem-yx-suite/, made by vem-yx-suite), it draws the suite instead;\n"
      "given the folder of vem-yx-eql's modes ka02 and fdel, what that folder holds.",
      kProgram};
  std::string run_dir = ".";
  app.add_option("RUN_DIRECTORY", run_dir,
                 "the run directory, or a suite folder (default: the working folder)");
  app.footer(
      "Files written in RUN_DIRECTORY/vem-yx-plots/:\n"
      "  record.svg             the record against time, as read and as analysed, peaks marked\n"
      "  fourier_amplitude.svg  the Fourier amplitude F.Amp. against frequency, log-log, with its\n"
      "                         Konno-Ohmachi smoothing (b = 40)\n"
      "  amplification.svg      A1/An and AB1/ABn against frequency, log axes, f0 marked\n"
      "  input_surface.svg      AccB and A1/An * AccB against frequency, log-log\n"
      "  profile.svg            shear-wave velocity and damping ratio against depth\n"
      "  report.html            the run's title, record and folder, the peak amplification, f0,\n"
      "                         the site period and Vs30, the settings, the layers and the plots;\n"
      "                         open it in any browser, it needs nothing but this folder\n"
      "When vem-yx-motion has written vem-yx-motion/ for vem-yx.idt as it stands, the report "
      "shows\n"
      "its summary values and three more plots:\n"
      "  motion_acceleration.svg  the input and the surface acceleration against time\n"
      "  motion_spectra.svg       their response spectra at 5 % damping and their ratio, log "
      "period\n"
      "  motion_peaks.svg         peak acceleration, strain and stress against depth\n"
      "A vem-yx-motion/ of another input, or older than vem-yx.idt or the record, is left out with "
      "a\n"
      "line saying why: run vem-yx-motion again.\n"
      "The same for vem-yx-rvt/, with three plots:\n"
      "  rvt_fas.svg      the Fourier spectra of the input and the surface, and |TF|\n"
      "  rvt_spectra.svg  the RVT response spectra and their ratio\n"
      "  rvt_peaks.svg    RVT peak acceleration, strain and stress against depth\n"
      "Every value is drawn at the frequency it belongs to: the run files label row k with k*df,\n"
      "while its spectrum values belong to (k - 1)*df. Each plot NAME has its data file NAME.dat "
      "and\n"
      "its gnuplot script NAME.gp beside it: edit the script and run \"gnuplot NAME.gp\" in the "
      "folder\n"
      "to draw it again. vem-yx-plot needs gnuplot (Debian: gnuplot-nox); without it, it still\n"
      "writes the data files and the scripts.\n"
      "\n"
      "A suite folder gets suite_ratio.svg (every run's spectral ratio, the median and\n"
      "median x exp(+-sigma_ln)), suite_spectra.svg (the input and surface spectra of all runs)\n"
      "and report.html.\n"
      "\n"
      "A folder of vem-yx-eql --eql-mode ka02|fdel (iterations.csv and properties.csv, no\n"
      "vem-yx.idt: properties that depend on frequency) gets eql_curves.svg, "
      "eql_strain_profile.svg,\n"
      "eql_properties.svg (G/Gmax and damping against frequency), the motion plots of its\n"
      "vem-yx-motion/ and report.html, which names the mode.\n"
      "\n"
      "Exit status: 0 done; 2 the input or a run file cannot be used (the message says which and\n"
      "where); 3 no record data; 4 the spectral window is refused; 5 a file cannot be read or\n"
      "written, or gnuplot is missing or failed (the data files and scripts are still written);\n"
      "64 a wrong command line; 1 an internal error.");
  if (!common::parse_command_line(app, args, out)) return common::kExitDone;
  const common::FolderLock lock = common::lock_companion_folder(run_dir);
  if (is_suite_folder(run_dir)) {
    // The suite locks the folder that holds its own: a suite at work there is waited for by
    // nobody, so its report is refused until it has ended.
    fs::path suite = fs::absolute(run_dir).lexically_normal();
    if (!suite.has_filename()) suite = suite.parent_path();
    const common::FolderLock suite_lock = common::lock_companion_folder(suite.parent_path());
    make_suite_plots(run_dir, out);
  } else if (is_frequency_dependent_folder(run_dir)) {
    // vem-yx-eql replaces this folder under the lock of the run folder that holds it.
    fs::path folder = fs::absolute(run_dir).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    const common::FolderLock run_lock = common::lock_companion_folder(folder.parent_path());
    make_frequency_dependent_plots(run_dir, out, err);
  } else {
    make_plots(run_dir, out, err);
  }
  return common::kExitDone;
}

}  // namespace plot
