#include "plot/plot_program.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "common/run_files.h"
#include "common/settings.h"
#include "common/stop.h"
#include "plot/gnuplot_runner.h"
#include "plot/iteration_plots.h"
#include "plot/number_text.h"
#include "plot/peaks.h"
#include "plot/plot_scripts.h"
#include "plot/report_page.h"
#include "plot/run_output_files.h"
#include "run/input_data.h"

namespace plot {

namespace {

constexpr const char* kReportName = "report.html";

/// Takes whatever is written and keeps nothing: the input reader's echo and messages are the
/// run's business, not the plots'.
class DiscardBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

/// A problem that ends vem-yx-plot with `status`; `what()` is the console text.
struct Refusal : std::runtime_error {
  Refusal(int exit_status, const std::string& text)
      : std::runtime_error(text), status(exit_status) {}
  int status;
};

[[noreturn]] void refuse(const std::string& text) { throw Refusal(kExitBadRun, text); }

const char* const kRunAgain = ": the run files do not belong to this vem-yx.idt; run vem-yx again";

/// Values of the run files have seven digits.
bool same_value(double file_value, double value) {
  return std::abs(file_value - value) <= 1e-6 * std::abs(value) + 1e-300;
}

struct Run {
  common::Settings settings;
  common::LayerModel layers;
  std::vector<double> record;
  std::vector<SpectrumRow> spectrum;
  ResponseFile response;
};

std::ifstream open_run_file(const std::filesystem::path& dir, const char* name) {
  std::ifstream in(dir / name, std::ios::binary);
  if (!in)
    refuse(std::string("there is no readable ") + name + " in " +
           (dir == "." ? std::string("this folder") : dir.string()) +
           ": run vem-yx-plot in a run directory after vem-yx has run there");
  return in;
}

Run read_run(const std::filesystem::path& dir) {
  Run run;
  std::ifstream input = open_run_file(dir, common::kInputFileName);
  DiscardBuffer discard_buffer;
  std::ostream discard(&discard_buffer);
  try {
    run::read_input_data(input, discard, discard, dir, run.settings, run.layers, run.record);
  } catch (const common::Stop& stop) {
    refuse(std::string(common::kInputFileName) + " or its record cannot be read (vem-yx stops " +
           "there with stop code " + std::to_string(stop.code) + "):\n" + stop.what());
  }
  try {
    std::ifstream spectrum = open_run_file(dir, common::kSpectrumFileName);
    run.spectrum = read_spectrum_file(spectrum);
    std::ifstream response = open_run_file(dir, common::kResponseFileName);
    run.response = read_response_file(response);
  } catch (const BadRunFile& bad) {
    refuse(bad.what());
  }
  return run;
}

/// Both run files must come from a run of this input: same N, frequencies and layers.
void check_belong_together(const Run& run) {
  const int n = run.settings.n_points;
  const std::size_t m = static_cast<std::size_t>(n / 2 + 1);
  const double df = 1.0 / (static_cast<double>(n) * run.settings.time_step);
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

  const auto n_layers = static_cast<std::size_t>(run.settings.n_layers);
  if (run.response.layers.size() != n_layers)
    refuse(std::string(common::kResponseFileName) + " has " +
           std::to_string(run.response.layers.size()) + " layers where vem-yx.idt has " +
           std::to_string(n_layers) + kRunAgain);
  for (std::size_t j = 0; j < n_layers; ++j) {
    const LayerRow& row = run.response.layers[j];
    if (!same_value(row.thickness, run.layers.thickness[j]) ||
        !same_value(row.density, run.layers.density[j]) ||
        !same_value(row.velocity, run.layers.velocity[j]) ||
        !same_value(row.damping_ratio, run.layers.damping_ratio[j]))
      refuse(std::string(common::kResponseFileName) + " shows layer " + std::to_string(j + 1) +
             " otherwise than vem-yx.idt" + kRunAgain);
  }
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) refuse("cannot write " + path.string());
}

}  // namespace

int make_plots(const std::filesystem::path& run_dir, std::ostream& out, std::ostream& err) {
  try {
    const Run run = read_run(run_dir);
    check_belong_together(run);

    std::vector<double> frequency;
    std::vector<double> amplification;
    for (const ResponseRow& row : run.response.rows) {
      frequency.push_back(row.frequency);
      amplification.push_back(row.amplification);
    }
    const std::optional<Peak> highest = highest_point(frequency, amplification);
    const std::optional<Peak> fundamental = first_peak(frequency, amplification);

    const int ifrag = run.settings.ifrag;
    std::vector<PlotFiles> plots = {
        record_plot(run.record, run.settings.time_step, ifrag),
        fourier_plot(run.spectrum, ifrag),
        amplification_plot(run.response.rows, fundamental),
        input_surface_plot(run.response.rows, ifrag),
        profile_plot(run.layers, run.settings.n_layers),
    };
    try {
      for (PlotFiles& plot : iteration_plots(run_dir, run.layers, run.settings.n_layers))
        plots.push_back(std::move(plot));
    } catch (const BadRunFile& bad) {
      refuse(bad.what());
    }

    const std::filesystem::path folder = run_dir / kPlotFolderName;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) refuse("cannot make the folder " + folder.string() + ": " + error.message());
    for (const PlotFiles& plot : plots) {
      write_text(folder / (plot.name + ".dat"), plot.data);
      write_text(folder / (plot.name + ".gp"), plot.script);
      std::filesystem::remove(folder / (plot.name + ".svg"), error);  // none stale if gnuplot fails
    }
    write_text(folder / kReportName,
               report_page({run.settings, run.response.layers, highest, fundamental, plots}));

    for (const PlotFiles& plot : plots) {
      const std::string script = plot.name + ".gp";
      const GnuplotOutcome outcome = run_gnuplot(folder, script);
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
