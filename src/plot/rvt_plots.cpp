#include "plot/rvt_plots.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "common/companion_files.h"
#include "common/run_file_reader.h"
#include "plot/file_reading.h"
#include "plot/file_times.h"
#include "plot/number_text.h"

namespace plot {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFiles[] = {common::kFasFile, common::kMotionSpectraFile,
                                  common::kProfileFile, common::kSummaryFile};

struct NotCurrent : std::runtime_error {
  using std::runtime_error::runtime_error;
};

common::CsvTable read_table(const fs::path& folder, const char* name, std::string_view header) {
  std::optional<std::ifstream> in = open_if_present(folder / name);
  if (!in) throw NotCurrent(std::string("it holds no ") + name);
  return common::read_csv(*in, (folder / name).lexically_normal().string(), header);
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

PlotFiles fas_plot(const common::CsvTable& table) {
  PlotFiles plot;
  plot.name = kRvtPlotNames[0];
  plot.height = 760;
  plot.data =
      "# frequency [Hz], FAS input, FAS surface [unit of the record * s], |TF| surface / input "
      "(vem-yx-rvt/fas.csv)\n";
  double largest = 0.0;
  for (const common::CsvRow& row : table.rows) {
    const double f = table.number(row, 0), in = table.number(row, 1), out = table.number(row, 2);
    const double tf = table.number(row, 3);
    plot.data += data_number(f) + " " + data_number(in) + " " + data_number(out) + " " +
                 data_number(tf) + "\n";
    largest = std::max({largest, in, out});
  }
  const double low = largest > 0 ? largest * 1e-6 : 1e-6;
  std::string& s = plot.script;
  s = preamble(plot.name, "The Fourier spectra of the input and the surface, and |TF|.",
               plot.height);
  s += "set logscale x 10\nset format x \"%g\"\nset mxtics 10\n";
  s += "set multiplot layout 2,1 margins 0.09, 0.97, 0.1, 0.94 spacing 0, 0.13\n";
  s += "set title \"Fourier amplitude spectra\"\nunset xlabel\n";
  s += "set logscale y 10\nset format y \"%g\"\n";
  s += "set yrange [" + data_number(low) + ":" + data_number(largest > 0 ? 2 * largest : 1) + "]\n";
  s += "set ylabel \"FAS [unit of the record * s]\"\n";
  s += "plot \"" + plot.name + ".dat\" using 1:2 with lines ls 1 lw 2 title \"input\", \\\n";
  s += "     \"" + plot.name + ".dat\" using 1:3 with lines ls 2 lw 2 title \"surface\"\n";
  s += "unset logscale y\nset format y \"% h\"\nset autoscale y\nset yrange [0:*]\n";
  s += "set title \"Transfer function of the ground, surface / input\"\n";
  s += "set xlabel \"Frequency f [Hz]\"\nset ylabel \"|TF|\"\n";
  s += "plot \"" + plot.name + ".dat\" using 1:4 with lines ls 1 lw 2 title \"|TF|\"\n";
  s += "unset multiplot\n";
  plot.caption =
      "Fourier amplitude spectra of the input (the outcrop motion of the half-space) and of the "
      "surface motion against frequency (log axes), and the modulus of the ground's transfer "
      "function between them (vem-yx-rvt/fas.csv).";
  return plot;
}

PlotFiles spectra_plot(const common::CsvTable& table) {
  PlotFiles plot;
  plot.name = kRvtPlotNames[1];
  plot.height = 760;
  const double damping = table.number(table.rows.front(), 1);
  const std::string percent = readable_number(100.0 * damping) + " %";
  plot.data = "# period [s], PSA input, PSA surface [unit of the record], ratio at " + percent +
              " damping (vem-yx-rvt/spectra.csv)\n";
  double largest = 0.0, largest_ratio = 0.0, first = 0.0, last = 0.0;
  for (const common::CsvRow& row : table.rows) {
    if (table.number(row, 1) != damping) continue;
    const double t = table.number(row, 0), in = table.number(row, 2), out = table.number(row, 3);
    const double ratio = table.number(row, 4);
    if (first == 0.0) first = t;
    last = t;
    plot.data += data_number(t) + " " + data_number(in) + " " + data_number(out) + " " +
                 data_number(ratio) + "\n";
    largest = std::max({largest, in, out});
    largest_ratio = std::max(largest_ratio, ratio);
  }
  if (!(last > first)) last = first * 10.0;
  std::string& s = plot.script;
  s = preamble(plot.name, "RVT response spectra of the input and the surface, and their ratio.",
               plot.height);
  s += "set style line 4 lc rgb \"#3a8a3a\" lw 1.6\n";
  s += spectra_panels(plot.name, "RVT response spectra", percent, first, last, largest,
                      largest_ratio);
  plot.caption = "RVT pseudo-spectral acceleration of the input and of the surface at " + percent +
                 " damping against the period (log axis), and their ratio "
                 "(vem-yx-rvt/spectra.csv).";
  return plot;
}

PlotFiles peaks_plot(const common::CsvTable& table, std::span<const common::Layer> layers) {
  PlotFiles plot;
  plot.name = kRvtPlotNames[2];
  plot.height = 600;
  const std::size_t n = layers.size();
  double top = 0.0;
  bool strains = n > 1;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    strains = strains && table.optional_number(table.rows[k], 4).has_value();
    top += layers[k].thickness;
  }
  const double bottom = top > 0.0 ? top * 1.15 : 1.0;
  std::string& d = plot.data;
  d = "# depth of the layer's top [m], RVT peak acceleration there (profile.csv)\n";
  double largest_a = 0.0, largest_strain = 0.0, largest_stress = 0.0;
  for (const common::CsvRow& row : table.rows) {
    d += data_number(table.number(row, 1)) + " " + data_number(table.number(row, 3)) + "\n";
    largest_a = std::max(largest_a, table.number(row, 3));
  }
  d += "\n\n";
  if (strains) {
    d += "# depth of the layer's middle [m], RVT peak strain [%], peak stress [unit of gmod]\n";
    for (std::size_t k = 0; k + 1 < n; ++k) {
      const common::CsvRow& row = table.rows[k];
      d += data_number(table.number(row, 2)) + " " + data_number(table.number(row, 4)) + " " +
           data_number(table.number(row, 5)) + "\n";
      largest_strain = std::max(largest_strain, table.number(row, 4));
      largest_stress = std::max(largest_stress, table.number(row, 5));
    }
  } else {
    d += "# no strain or stress: vem-yx-rvt was given no acceleration unit\n";
  }
  std::string& s = plot.script;
  s = preamble(plot.name, "The RVT peaks of acceleration, strain and stress against depth.",
               plot.height);
  s += "set style line 4 lc rgb \"#3a8a3a\" lw 1.6\nunset key\n";
  const int panels = strains ? 3 : 1;
  if (panels > 1)
    s += "set multiplot layout 1,3 title \"RVT peaks through the profile\" font \",17\" margins "
         "0.08, 0.98, 0.14, 0.88 spacing 0.06\n";
  else
    s += "set title \"RVT peak acceleration through the profile\"\n";
  s += "set yrange [" + data_number(bottom) + ":0]\nset ylabel \"Depth [m]\"\n";
  s += "set object 1 rect from graph 0, first " + data_number(top) + " to graph 1, first " +
       data_number(bottom) + " behind fc rgb \"#efe8d8\" fs solid 1.0 noborder\n";
  const auto panel = [&](double largest, const std::string& label, int index, int column,
                         int style) {
    std::string p = "set xlabel " + in_quotes(label) + "\n";
    p += "set xrange [0:" + data_number(largest > 0.0 ? 1.15 * largest : 1.0) + "]\n";
    p += "plot \"" + plot.name + ".dat\" index " + std::to_string(index) + " using " +
         std::to_string(column) + ":1 with linespoints ls " + std::to_string(style) +
         " lw 2 pt 7 ps 0.9\n";
    return p;
  };
  s += panel(largest_a, "Peak acceleration [unit of the record]", 0, 2, 1);
  if (strains) {
    s += "unset ylabel\n";
    s += panel(largest_strain, "Peak shear strain [%]", 1, 2, 2);
    s += panel(largest_stress, "Peak shear stress [unit of gmod]", 1, 3, 4);
    s += "unset multiplot\n";
  }
  plot.caption =
      "RVT peak acceleration at the top of every layer within the profile (the half-space "
      "shaded)" +
      std::string(strains ? ", and the peak shear strain and stress at the middle of every "
                            "layer, against depth (vem-yx-rvt/profile.csv)."
                          : " against depth (vem-yx-rvt/profile.csv); no strain or stress: "
                            "no acceleration unit.");
  return plot;
}

}  // namespace

RvtPlots rvt_plots(const fs::path& run_dir, std::span<const common::Layer> layers,
                   std::span<const fs::path> changed_inputs) {
  RvtPlots result;
  const fs::path folder = run_dir / common::kRvtFolder;
  std::error_code error;
  result.present = fs::is_directory(folder, error);
  if (!result.present) return result;
  try {
    fs::file_time_type written = fs::file_time_type::max();
    for (const char* name : kFiles) {
      if (!open_if_present(folder / name)) throw NotCurrent(std::string("it holds no ") + name);
      std::error_code time_error;
      written = std::min(written, fs::last_write_time(folder / name, time_error));
    }
    for (const fs::path& input : changed_inputs) {
      std::error_code time_error;
      const auto changed = fs::last_write_time(input, time_error);
      if (!time_error && changed > written + kCopyMargin)
        throw NotCurrent(input.filename().string() + " was changed (" + local_time(changed) +
                         ") after vem-yx-rvt/ was written (" + local_time(written) + ")");
    }
    const common::CsvTable fas = read_table(folder, common::kFasFile, common::kFasHeader);
    const common::CsvTable spectra =
        read_table(folder, common::kMotionSpectraFile, common::kMotionSpectraHeader);
    const common::CsvTable profile =
        read_table(folder, common::kProfileFile, common::kProfileHeader);
    const common::CsvTable summary =
        read_table(folder, common::kSummaryFile, common::kSummaryHeader);
    if (fas.rows.empty() || spectra.rows.empty())
      throw NotCurrent("fas.csv or spectra.csv holds no rows");
    if (profile.rows.size() != layers.size())
      throw NotCurrent("profile.csv has " + std::to_string(profile.rows.size()) +
                       " layers where vem-yx.idt has " + std::to_string(layers.size()));
    double depth = 0.0;
    for (std::size_t k = 0; k < layers.size(); ++k) {
      if (std::abs(profile.number(profile.rows[k], 1) - depth) > 1e-6 * (1 + depth))
        throw NotCurrent("profile.csv shows layer " + std::to_string(k + 1) +
                         " at another depth than vem-yx.idt");
      depth += layers[k].thickness;
    }
    for (const common::CsvRow& row : summary.rows)
      if (row.fields.size() >= 2) result.summary.emplace_back(row.fields[0], row.fields[1]);
    result.plots = {fas_plot(fas), spectra_plot(spectra), peaks_plot(profile, layers)};
    result.written = local_time(written);
  } catch (const NotCurrent& reason) {
    result.left_out = reason.what();
  } catch (const common::BadRunFile& bad) {
    result.left_out = bad.what();
  }
  return result;
}

}  // namespace plot
