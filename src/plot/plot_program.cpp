#include "plot/plot_program.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/format.h"
#include "common/run_file_reader.h"
#include "common/run_files.h"
#include "common/settings.h"
#include "common/stop.h"
#include "common/version.h"
#include "plot/gnuplot_runner.h"
#include "plot/iteration_plots.h"
#include "plot/number_text.h"
#include "plot/peaks.h"
#include "plot/plot_scripts.h"
#include "plot/report_page.h"
#include "plot/run_description.h"
#include "plot/site_descriptors.h"
#include "plot/smoothing.h"
#include "plot/true_frequency.h"
#include "run/input_data.h"
#include "run/load_run.h"
#include "spectral/record_filter.h"

namespace plot {

namespace {

constexpr const char* kReportName = "report.html";

/// A problem that ends vem-yx-plot with `status`; `what()` is the console text.
struct Refusal : std::runtime_error {
  Refusal(int exit_status, const std::string& text)
      : std::runtime_error(text), status(exit_status) {}
  int status;
};

[[noreturn]] void refuse(const std::string& text) { throw Refusal(kExitBadRun, text); }

/// The file system, not the run, is at fault: a file is there but cannot be read or written.
[[noreturn]] void file_fault(const std::string& text) { throw Refusal(kExitFileFault, text); }

const char* const kRunAgain = ": the run files do not belong to this vem-yx.idt; run vem-yx again";

/// Values of the run files have seven digits.
bool same_value(double file_value, double value) {
  return std::abs(file_value - value) <= 1e-6 * std::abs(value) + 1e-300;
}

struct Run {
  run::RunInput input;
  std::vector<double> record;
  std::vector<SpectrumRow> spectrum;
  ResponseFile response;
  std::string input_text;             ///< vem-yx.idt as it is now
  std::string current_echo;           ///< the echo a run of it would write
  std::string run_echo;               ///< vem-yx.odt, the echo of the run
  std::filesystem::path record_path;  ///< empty without a record
};

std::ifstream open_run_file(const std::filesystem::path& dir, const char* name) {
  const std::filesystem::path path = dir / name;
  std::error_code error;
  const std::filesystem::file_type type = std::filesystem::status(path, error).type();
  if (type == std::filesystem::file_type::directory)
    file_fault("cannot read " + path.string() + ": it is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in && type != std::filesystem::file_type::not_found)
    file_fault("cannot read " + path.string() + ": " + std::strerror(errno));
  if (!in)
    refuse(std::string("there is no readable ") + name + " in " +
           (dir == "." ? std::string("this folder") : dir.string()) +
           ": run vem-yx-plot in a run directory after vem-yx has run there");
  return in;
}

std::string whole_text(std::istream& in) {
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The input and its record as a run of vem-yx reads them, and the echo it would write.
void read_input(const std::filesystem::path& dir, Run& run) {
  try {
    run::LoadedRun loaded = run::load_run(dir);
    run.input = std::move(loaded.input);
    run.record = std::move(loaded.record);
    std::istringstream input(run.input_text);
    std::ostringstream echo;
    run::read_input_data(input, echo);
    run.current_echo = echo.str();
  } catch (const common::Stop& stop) {
    if (stop.code == common::kStopFileFault)
      file_fault(std::string(common::kInputFileName) + " cannot be read:\n" + stop.what());
    refuse(std::string(common::kInputFileName) + " or its record cannot be read (vem-yx stops " +
           "there with stop code " + std::to_string(stop.code) + "):\n" + stop.what());
  }
}

Run read_run(const std::filesystem::path& dir) {
  Run run;
  std::ifstream input = open_run_file(dir, common::kInputFileName);
  run.input_text = whole_text(input);
  read_input(dir, run);
  if (run.input.settings.ifrag > 0) {
    const std::filesystem::path name(run.input.record_file);
    run.record_path = name.is_absolute() ? name : dir / name;
  }
  std::ifstream echo = open_run_file(dir, common::kEchoFileName);
  run.run_echo = whole_text(echo);
  try {
    std::ifstream spectrum = open_run_file(dir, common::kSpectrumFileName);
    run.spectrum = spectral::read_spectrum_file(spectrum);
    std::ifstream response = open_run_file(dir, common::kResponseFileName);
    run.response = layered::read_response_file(response);
  } catch (const common::BadRunFile& bad) {
    refuse(bad.what());
  }
  return run;
}

std::string local_time(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  localtime_r(&t, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &parts);
  return text;
}

std::string local_time(std::filesystem::file_time_type when) {
  return local_time(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(when)));
}

/// The oldest of the three output run files: the time of the run.
std::filesystem::file_time_type run_time(const std::filesystem::path& dir) {
  std::filesystem::file_time_type oldest = std::filesystem::file_time_type::max();
  for (const char* name :
       {common::kEchoFileName, common::kSpectrumFileName, common::kResponseFileName})
    oldest = std::min(oldest, std::filesystem::last_write_time(dir / name));
  return oldest;
}

/// The run files must be the latest run of the input as it is now: every value of its echo
/// the same, and no input file changed after them.
void check_fresh(const std::filesystem::path& dir, const Run& run) {
  if (const auto difference = echo_difference(run.run_echo, run.current_echo))
    refuse("vem-yx.idt has changed since the run: " + *difference + "; run vem-yx again");
  std::error_code error;
  const auto written = run_time(dir);
  std::vector<std::filesystem::path> inputs = {dir / common::kInputFileName};
  if (!run.record_path.empty()) inputs.push_back(run.record_path);
  for (const std::filesystem::path& input : inputs) {
    const auto changed = std::filesystem::last_write_time(input, error);
    // A copy of a whole run folder may write the input a moment after the run files; an
    // edit comes later than that.
    if (!error && changed > written + std::chrono::seconds(2))
      refuse(input.filename().string() + " was changed (" + local_time(changed) +
             ") after the run files were written (" + local_time(written) + "); run vem-yx again");
  }
}

/// Both run files must come from a run of this input: same N, frequencies and layers.
void check_belong_together(const Run& run) {
  const int n = static_cast<int>(run.record.size());
  const std::size_t m = static_cast<std::size_t>(n / 2 + 1);
  const double df = common::row_frequency(1, n, run.input.settings.time_step);
  const std::string expected =
      " rows where vem-yx.idt and its record give N = " + std::to_string(n) + " points and so " +
      std::to_string(m);
  if (run.spectrum.size() != m)
    refuse(std::string(common::kSpectrumFileName) + " has " + std::to_string(run.spectrum.size()) +
           expected + kRunAgain);
  if (run.response.rows.size() != m)
    refuse(std::string(common::kResponseFileName) + " has " +
           std::to_string(run.response.rows.size()) + " response" + expected + kRunAgain);
  if (!same_value(run.spectrum.front().frequency, df) ||
      !same_value(run.response.rows.front().frequency, df))
    refuse("the run files start at another frequency than df = 1/(N·tint) = " +
           readable_number(df, 7) + " Hz" + kRunAgain);

  const std::vector<common::Layer>& layers = run.input.layers;
  const std::size_t n_layers = layers.size();
  if (run.response.layers.size() != n_layers)
    refuse(std::string(common::kResponseFileName) + " has " +
           std::to_string(run.response.layers.size()) + " layers where vem-yx.idt has " +
           std::to_string(n_layers) + kRunAgain);
  for (std::size_t j = 0; j < n_layers; ++j) {
    const LayerRow& row = run.response.layers[j];
    if (!same_value(row.thickness, layers[j].thickness) ||
        !same_value(row.density, layers[j].density) ||
        !same_value(row.velocity, layers[j].velocity) ||
        !same_value(row.damping_ratio, layers[j].damping_ratio))
      refuse(std::string(common::kResponseFileName) + " shows layer " + std::to_string(j + 1) +
             " otherwise than vem-yx.idt" + kRunAgain);
  }
}

// Written as the run files are: a new file that replaces the old one when complete, so a link
// in its place is replaced, never written through.
void write_text(const std::filesystem::path& path, const std::string& text) {
  try {
    common::OutputFile out;
    out.open(path);
    out << text;
    out.close();
  } catch (const common::Stop&) {
    file_fault("cannot write " + path.string());
  }
}

// The plot folder is made when missing; whatever else stands under its name (a link, a file)
// is refused, never followed.
void make_plot_folder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    file_fault("cannot make the folder " + folder.string() + ": " + std::strerror(errno));
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    refuse("cannot use " + folder.string() + ": it is not a folder (a link is not followed)");
}

}  // namespace

int make_plots(const std::filesystem::path& run_dir, std::ostream& out, std::ostream& err) {
  try {
    const Run run = read_run(run_dir);
    check_fresh(run_dir, run);
    check_belong_together(run);
    // As the run used them: the point count N is the record's.
    common::Settings settings = run.input.settings;
    settings.n_points = static_cast<int>(run.record.size());
    const int n = settings.n_points;

    const std::vector<ResponsePoint> response =
        response_points(run.response.rows, n, settings.time_step);
    std::vector<double> frequency;
    std::vector<double> amplification;
    for (const ResponsePoint& p : response) {
      frequency.push_back(p.frequency);
      amplification.push_back(p.amplification);
    }
    const std::optional<Peak> highest = highest_point(frequency, amplification);
    const std::optional<Peak> fundamental = first_peak(frequency, amplification);

    const std::vector<SpectrumPoint> spectrum =
        spectrum_points(run.spectrum, n, settings.time_step);
    std::vector<double> spectrum_frequency;
    std::vector<double> fourier_amplitude;
    for (const SpectrumPoint& p : spectrum) {
      spectrum_frequency.push_back(p.frequency);
      fourier_amplitude.push_back(p.fourier_amplitude);
    }
    const std::vector<double> smoothed = konno_ohmachi(spectrum_frequency, fourier_amplitude);

    // The record whose spectra the run wrote: filtered when ifinp asks, then once more always.
    const int passes = settings.ifinp > 0 ? 2 : 1;
    std::vector<double> analysed = run.record;
    const spectral::FilterSettings filter{settings.time_step, settings.bandwidth, settings.low_cut,
                                          settings.high_cut};
    try {
      const spectral::TransformPlan plan(analysed.size());
      for (int pass = 0; pass < passes; ++pass) spectral::filter_record(analysed, filter, plan);
    } catch (const common::Stop& stop) {
      refuse("the filter of vem-yx.idt refuses its settings (" + std::string(stop.what()) +
             "), so the run cannot have written these files; run vem-yx again");
    }

    const int ifrag = settings.ifrag;
    std::vector<PlotFiles> plots = {
        record_plot(run.record, analysed, settings.time_step, ifrag, passes),
        fourier_plot(spectrum, smoothed, ifrag),
        amplification_plot(response, fundamental),
        input_surface_plot(response, ifrag),
        profile_plot(run.input.layers),
    };
    try {
      for (PlotFiles& plot : iteration_plots(run_dir, run.input.layers))
        plots.push_back(std::move(plot));
    } catch (const common::BadRunFile& bad) {
      refuse(bad.what());
    }

    RunIdentity identity;
    identity.title = input_title(run.input_text);
    identity.record_file = run.input.record_file;
    identity.frag = run.input.frag.substr(0, run.input.frag.find_last_not_of(' ') + 1);
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(run_dir, ignored);
    identity.folder = absolute.lexically_normal().string();
    if (identity.folder.size() > 1 && identity.folder.ends_with('/')) identity.folder.pop_back();
    identity.run_time = local_time(run_time(run_dir));
    identity.report_time = local_time(std::chrono::system_clock::now());
    identity.version = common::kVersion;
    ReportContent content;
    content.identity = identity;
    content.settings = settings;
    content.input_ndat = run.input.settings.n_points;
    content.filter_passes = passes;
    content.layers = run.response.layers;
    content.highest = highest;
    content.fundamental = fundamental;
    content.plots = plots;
    content.site = site_descriptors(run.input.layers);

    const std::filesystem::path folder = run_dir / kPlotFolderName;
    std::error_code error;
    make_plot_folder(folder);
    for (const PlotFiles& plot : plots) {
      write_text(folder / (plot.name + ".dat"), plot.data);
      write_text(folder / (plot.name + ".gp"), plot.script);
      std::filesystem::remove(folder / (plot.name + ".svg"), error);  // none stale if gnuplot fails
    }
    write_text(folder / kReportName, report_page(content));

    for (const PlotFiles& plot : plots) {
      const std::string script = plot.name + ".gp";
      const GnuplotOutcome outcome = run_gnuplot(folder, script, std::getenv("PATH"));
      if (outcome.end == GnuplotEnd::kNotFound)
        throw Refusal(kExitGnuplot,
                      "gnuplot cannot be started (" + outcome.detail +
                          "): install it (on Debian: apt-get install gnuplot-nox), then run "
                          "vem-yx-plot again. The data files and the gnuplot scripts are "
                          "written in " +
                          folder.string() + ".");
      const std::filesystem::path svg = folder / (plot.name + ".svg");
      if (outcome.end == GnuplotEnd::kFailed || !std::filesystem::exists(svg))
        throw Refusal(kExitGnuplot,
                      "gnuplot failed on " + script + " in " + folder.string() + " (" +
                          (outcome.detail.empty() ? "no " + plot.name + ".svg" : outcome.detail) +
                          ")");
    }
    out << "vem-yx-plot: " << plots.size() << " plots and the report are in " << folder.string()
        << "; open " << (folder / kReportName).string() << " in a browser.\n";
    return kExitDone;
  } catch (const Refusal& refusal) {
    err << "vem-yx-plot: " << refusal.what() << '\n';
    return refusal.status;
  }
}

}  // namespace plot
