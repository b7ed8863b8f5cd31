#include "plot/motion_plots.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/run_file_reader.h"
#include "common/stop.h"
#include "plot/file_reading.h"
#include "plot/file_times.h"
#include "plot/number_text.h"
#include "run/record_file.h"

namespace plot {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFiles[] = {common::kInputMotionFile, common::kSurfaceMotionFile,
                                  common::kMotionSpectraFile, common::kProfileFile,
                                  common::kSummaryFile};
constexpr double kDefaultDamping = 0.05;

/// Why the folder does not belong to the run as its input stands now: it is left out of the
/// report, which is made all the same.
struct NotCurrent : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Opens a file of the folder: one that is missing leaves the folder out, one that is there
/// but cannot be read is a fault of the file system, as for the run files.
std::ifstream open_file(const fs::path& folder, const char* name) {
  std::optional<std::ifstream> in = open_if_present(folder / name);
  if (!in) throw NotCurrent(std::string("it holds no ") + name);
  return std::move(*in);
}

common::CsvTable read_table(const fs::path& folder, const char* name, std::string_view header) {
  std::ifstream in = open_file(folder, name);
  return common::read_csv(in, (folder / name).lexically_normal().string(), header);
}

/// The companion writes ten digits: a difference beyond a millionth of the scale is not its
/// rounding but another input.
bool same_value(double file_value, double value, double scale) {
  return std::abs(file_value - value) <= 1e-6 * scale;
}

/// A motion in the record layout, read as vem-yx reads a record: the frag line of `frag`, then
/// the values. It must hold exactly the run's N values (read_record fills to a power of two).
std::vector<double> read_motion(const fs::path& folder, const char* name, std::string_view frag,
                                std::size_t n) {
  std::ifstream in = open_file(folder, name);
  std::ostringstream ignored;  // the reader's line for a spectrum file
  const std::string frag_name(frag.substr(0, frag.find_last_not_of(' ') + 1));
  try {
    std::vector<double> values = run::read_record(in, frag, static_cast<int>(2 * n), ignored);
    if (values.size() != n)
      throw NotCurrent(std::string(name) + " holds another number of values than the N = " +
                       std::to_string(n) + " of the run");
    return values;
  } catch (const common::Stop& stop) {
    if (stop.code == common::kStopNoData)
      throw NotCurrent(std::string(name) + " holds no values of the frag \"" + frag_name +
                       "\" of vem-yx.idt");
    throw NotCurrent(std::string(name) +
                     " holds a value that cannot be read or more than the N = " +
                     std::to_string(n) + " values of the run");
  }
}

/// The oldest of the companion's files: when it ran.
fs::file_time_type written_time(const fs::path& folder) {
  fs::file_time_type oldest = fs::file_time_type::max();
  for (const char* name : kFiles) {
    open_file(folder, name);
    std::error_code error;
    oldest = std::min(oldest, fs::last_write_time(folder / name, error));
  }
  return oldest;
}

void check_times(fs::file_time_type written, const MotionRun& run) {
  for (const fs::path& input : run.changed_inputs) {
    std::error_code error;
    const auto changed = fs::last_write_time(input, error);
    if (!error && changed > written + kCopyMargin)
      throw NotCurrent(input.filename().string() + " was changed (" + local_time(changed) +
                       ") after vem-yx-motion/ was written (" + local_time(written) + ")");
  }
}

void check_input_motion(std::span<const double> motion, const MotionRun& run) {
  double peak = 0.0;
  for (const double v : run.input_motion) peak = std::max(peak, std::abs(v));
  for (std::size_t i = 0; i < motion.size(); ++i)
    if (!same_value(motion[i], run.input_motion[i], peak))
      throw NotCurrent(std::string(common::kInputMotionFile) +
                       " is not the record as vem-yx.idt now has it analysed (value " +
                       std::to_string(i + 1) + " is " + readable_number(motion[i], 7) +
                       " where the run gives " + readable_number(run.input_motion[i], 7) + ")");
}

struct ProfileRow {
  double depth_top = 0.0;
  double depth_bottom = 0.0;  // of a soil layer: the next one's top
  std::optional<double> depth_mid;
  double pga_top = 0.0;
  std::optional<double> strain_mid;  // percent
  std::optional<double> stress_mid;
};

/// The header profile.csv had before it named the sublayers: every row a whole layer then.
constexpr std::string_view kUnsplitProfileHeader =
    "layer,depth_top,depth_mid,pga_top,max_strain_mid,max_stress_mid";

std::vector<ProfileRow> read_profile(const fs::path& folder, const MotionRun& run) {
  std::ifstream in = open_file(folder, common::kProfileFile);
  std::string first;
  std::getline(in, first);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  const bool unsplit = first == kUnsplitProfileHeader;
  in.clear();
  in.seekg(0);
  const common::CsvTable table =
      common::read_csv(in, (folder / common::kProfileFile).lexically_normal().string(),
                       unsplit ? kUnsplitProfileHeader : common::kProfileHeader);
  const std::size_t n_layers = run.layers.size();
  if (table.rows.size() != n_layers)
    throw NotCurrent(
        "profile.csv has " + std::to_string(table.rows.size()) + " layers where vem-yx.idt has " +
        std::to_string(n_layers) +
        (run.split ? " computational layers (its layers as /split/ splits them)" : std::string()));
  double total = 0.0;
  for (std::size_t k = 0; k + 1 < n_layers; ++k) total += run.layers[k].thickness;
  std::vector<ProfileRow> rows;
  rows.reserve(n_layers);
  double top = 0.0;
  for (std::size_t k = 0; k < n_layers; ++k) {
    const common::CsvRow& csv = table.rows[k];
    ProfileRow row;
    const double layer = table.number(csv, 0);
    row.depth_top = table.number(csv, 1);
    row.depth_mid = table.optional_number(csv, 2);
    row.pga_top = table.number(csv, 3);
    row.strain_mid = table.optional_number(csv, 4);
    row.stress_mid = table.optional_number(csv, 5);
    const double sublayer = unsplit ? 1.0 : table.number(csv, 6);
    const bool soil = k + 1 < n_layers;
    const double mid = top + 0.5 * run.layers[k].thickness;
    const int number = k < run.layer_number.size() ? run.layer_number[k] : static_cast<int>(k + 1);
    const int part = k < run.sublayer.size() ? run.sublayer[k] : 1;
    const std::string which = "layer " + std::to_string(number) +
                              (run.split ? " (sublayer " + std::to_string(part) + ")" : "");
    if (layer != static_cast<double>(number) || sublayer != static_cast<double>(part))
      throw NotCurrent("profile.csv has layer " + readable_number(layer) +
                       (unsplit ? std::string() : ", sublayer " + readable_number(sublayer)) +
                       " where vem-yx.idt has " + which);
    if (!same_value(row.depth_top, top, total) || soil != row.depth_mid.has_value() ||
        (soil && !same_value(*row.depth_mid, mid, total)))
      throw NotCurrent("profile.csv shows " + which + " at other depths than vem-yx.idt");
    if (soil) top += run.layers[k].thickness;
    row.depth_bottom = top;
    rows.push_back(row);
  }
  return rows;
}

/// A field of summary.csv as a number, when all of it is one.
std::optional<double> number_in(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

/// The quantities of summary.csv by name: numbers, and a few words (the complex modulus, the
/// input type).
MotionSummary read_summary(const fs::path& folder, const MotionRun& run) {
  const common::CsvTable table = read_table(folder, common::kSummaryFile, common::kSummaryHeader);
  std::map<std::string, std::pair<std::string, int>> values;  // text, line
  for (const common::CsvRow& row : table.rows)
    if (!row.fields.empty()) values[row.fields[0]] = {table.field(row, 1), row.line};
  const auto optional = [&](const char* name) -> std::optional<double> {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    const std::optional<double> number = number_in(found->second.first);
    if (!number)
      throw common::BadRunFile(table.name + ", line " + std::to_string(found->second.second) +
                               ": \"" + found->second.first + "\" is not a number");
    return number;
  };
  const auto value = [&](const char* name) {
    const std::optional<double> found = optional(name);
    if (!found) throw NotCurrent(std::string("summary.csv gives no ") + name);
    return *found;
  };
  const auto text = [&](const char* name) {
    const auto found = values.find(name);
    return found == values.end() ? std::string() : found->second.first;
  };
  if (const auto tint = optional("time_step");
      tint && !same_value(*tint, run.time_step, run.time_step))
    throw NotCurrent("summary.csv gives the time step " + readable_number(*tint, 7) +
                     " s where vem-yx.idt has tint = " + readable_number(run.time_step, 7) + " s");
  MotionSummary summary;
  summary.pga_input = value("pga_input");
  summary.pga_surface = value("pga_surface");
  summary.pga_ratio = value("pga_ratio");
  summary.period_max_psa_surface = value("period_max_psa_surface");
  summary.max_psa_ratio = value("max_psa_ratio");
  summary.period_max_psa_ratio = value("period_max_psa_ratio");
  summary.max_psa_surface = optional("max_psa_surface");
  summary.damping = optional("damping");
  summary.n_padded = optional("n_padded");
  summary.complex_modulus = text("complex_modulus");
  summary.input_type = text("input_type");
  summary.eql_mode = text("eql_mode");
  if (const auto layer = optional("input_layer")) {
    const int last =
        run.layer_number.empty() ? static_cast<int>(run.layers.size()) : run.layer_number.back();
    if (*layer != std::floor(*layer) || *layer < 1 || *layer > last)
      throw NotCurrent("summary.csv gives the input at layer " + readable_number(*layer) +
                       " where vem-yx.idt has " + std::to_string(last) + " layers");
    summary.input_layer = static_cast<int>(*layer);
    summary.input_at_half_space = summary.input_layer == last;
  }
  return summary;
}

struct SpectrumPointRow {
  double period, input, surface, ratio;
};

/// The spectra at 5 % damping, or at the first damping of the file when it has no 5 %.
std::vector<SpectrumPointRow> read_spectra(const fs::path& folder, double& damping) {
  const common::CsvTable table =
      read_table(folder, common::kMotionSpectraFile, common::kMotionSpectraHeader);
  if (table.rows.empty()) throw NotCurrent("spectra.csv holds no spectrum");
  damping = table.number(table.rows.front(), 1);
  for (const common::CsvRow& row : table.rows)
    if (std::abs(table.number(row, 1) - kDefaultDamping) < 1e-9) damping = kDefaultDamping;
  std::vector<SpectrumPointRow> points;
  for (const common::CsvRow& row : table.rows) {
    if (std::abs(table.number(row, 1) - damping) > 1e-9) continue;
    const double period = table.number(row, 0);
    if (!(period > 0.0) || (!points.empty() && !(period > points.back().period)))
      throw common::BadRunFile(table.name + ", line " + std::to_string(row.line) +
                               ": the periods do not increase");
    points.push_back({period, table.number(row, 2), table.number(row, 3), table.number(row, 4)});
  }
  return points;
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

/// The start of the scripts of a run, and a fourth colour for a third curve.
std::string motion_preamble(const std::string& name, const std::string& what, int height) {
  return preamble(name, what, height) + "set style line 4 lc rgb \"#3a8a3a\" lw 1.6\n";
}

PlotFiles acceleration_plot(std::span<const double> input, std::span<const double> surface,
                            double tint, const MotionSummary& summary) {
  PlotFiles plot;
  plot.name = kMotionPlotNames[0];
  plot.height = 760;
  const std::size_t n = std::min(input.size(), surface.size());
  plot.data = "# t = (i - 1) * tint [s] (tint = " + data_number(tint) +
              "), input acceleration (input.acc), surface acceleration (surface.acc) [unit of "
              "the record]\n";
  for (std::size_t i = 0; i < n; ++i)
    plot.data += data_number(static_cast<double>(i) * tint) + " " + data_number(input[i]) + " " +
                 data_number(surface[i]) + "\n";

  const std::size_t input_peak = peak_index(input.first(n));
  const std::size_t surface_peak = peak_index(surface.first(n));
  const double largest = std::max(n > 0 ? std::abs(input[input_peak]) : 0.0,
                                  n > 0 ? std::abs(surface[surface_peak]) : 0.0);
  const double bound = largest > 0.0 ? 1.1 * largest : 1.0;
  const double duration = n > 1 ? static_cast<double>(n - 1) * tint : tint;

  std::string& s = plot.script;
  s = motion_preamble(plot.name, "The input and the surface acceleration against time.",
                      plot.height);
  s += "unset key\n";
  s += "set xrange [0:" + data_number(duration) + "]\n";
  s += "set yrange [" + data_number(-bound) + ":" + data_number(bound) + "]\n";
  s += "set ylabel \"Acceleration [unit of the record]\"\n";
  s += "set multiplot layout 2,1 margins 0.09, 0.97, 0.1, 0.94 spacing 0, 0.13\n";
  const auto panel = [&](int column, std::span<const double> values, std::size_t peak,
                         const std::string& title, int style) {
    const double t = static_cast<double>(peak) * tint;
    const double v = n > 0 ? values[peak] : 0.0;
    std::string p = "set title " + in_quotes(title) + "\n";
    p += "set label 1 \"\" at " + data_number(t) + ", " + data_number(v) +
         " point pt 6 ps 1.6 lw 2 lc rgb \"#202020\" front\n";
    p += "set label 2 \"peak " + readable_number(v) + " at t = " + readable_number(t) +
         " s\" at graph 0.01, graph 0.93 left front\n";
    p += "plot \"" + plot.name + ".dat\" using 1:" + std::to_string(column) + " with lines ls " +
         std::to_string(style) + " lw 1 notitle\n";
    return p;
  };
  s += "unset xlabel\n";
  s += panel(2, input, input_peak,
             summary.input_type == "within" || !summary.input_at_half_space
                 ? "Input motion (the record as analysed, " + input_place(summary) + ")"
                 : std::string("Input motion (the record as analysed, at outcropping rock)"),
             1);
  s += "set xlabel \"Time t [s]\"\n";
  s += panel(3, surface, surface_peak, "Surface motion", 2);
  s += "unset multiplot\n";
  plot.caption = "The input acceleration (the record as analysed, taken as the motion " +
                 input_place(summary) +
                 ") and the acceleration of the free surface (vem-yx-motion/input.acc "
                 "and surface.acc) against time t = (i − 1)·tint, on the same scale, peaks marked.";
  return plot;
}

PlotFiles spectra_plot(std::span<const SpectrumPointRow> points, double damping) {
  PlotFiles plot;
  plot.name = kMotionPlotNames[1];
  plot.height = 760;
  const std::string percent = readable_number(100.0 * damping) + " %";
  plot.data = "# period [s], PSA input, PSA surface [unit of the record], ratio surface/input at " +
              percent + " damping (spectra.csv)\n";
  double largest = 0.0;
  double largest_ratio = 0.0;
  for (const SpectrumPointRow& p : points) {
    plot.data += data_number(p.period) + " " + data_number(p.input) + " " + data_number(p.surface) +
                 " " + data_number(p.ratio) + "\n";
    for (const double v : {p.input, p.surface})
      if (std::isfinite(v)) largest = std::max(largest, v);
    if (std::isfinite(p.ratio)) largest_ratio = std::max(largest_ratio, p.ratio);
  }
  const double first = points.front().period;
  const double last = points.back().period > first ? points.back().period : first * 10.0;

  std::string& s = plot.script;
  s = motion_preamble(plot.name,
                      "The response spectra of the input and the surface, and their ratio.",
                      plot.height);
  s += spectra_panels(plot.name, "Response spectra", percent, first, last, largest, largest_ratio);
  plot.caption = "Pseudo-spectral acceleration PSA of the input and of the surface motion at " +
                 percent +
                 " damping against the period (log axis), and their ratio (vem-yx-motion/"
                 "spectra.csv).";
  return plot;
}

PlotFiles peaks_plot(std::span<const ProfileRow> rows) {
  PlotFiles plot;
  plot.name = kMotionPlotNames[2];
  plot.height = 600;
  bool strains = rows.size() > 1;
  for (std::size_t k = 0; k + 1 < rows.size(); ++k)
    strains = strains && rows[k].strain_mid && rows[k].stress_mid;
  const double top = rows.back().depth_top;  // of the half-space
  const double bottom = top > 0.0 ? top * 1.15 : 1.0;
  // Markers show each layer's value while they stand apart; with hundreds of thin sublayers
  // they would only blot out the lines.
  const bool marked = rows.size() <= kMostLabelledLayers;

  std::string& d = plot.data;
  d = "# depth of the layer's top [m], peak acceleration there [unit of the record] "
      "(profile.csv): layer 1 to the half-space\n";
  double largest_acceleration = 0.0;
  for (const ProfileRow& row : rows) {
    d += data_number(row.depth_top) + " " + data_number(row.pga_top) + "\n";
    largest_acceleration = std::max(largest_acceleration, row.pga_top);
  }
  d += "\n\n";
  double largest_strain = 0.0;
  double largest_stress = 0.0;
  if (strains) {
    // The values of a layer's middle stand for the whole layer: one step over its thickness.
    d += "# depth [m], peak shear strain [%], peak shear stress [unit of gmod] (profile.csv, at "
         "the middle of each layer) as steps over each layer, top and bottom\n";
    for (std::size_t k = 0; k + 1 < rows.size(); ++k) {
      const std::string values =
          " " + data_number(*rows[k].strain_mid) + " " + data_number(*rows[k].stress_mid) + "\n";
      d += data_number(rows[k].depth_top) + values;
      d += data_number(rows[k].depth_bottom) + values;
      largest_strain = std::max(largest_strain, *rows[k].strain_mid);
      largest_stress = std::max(largest_stress, *rows[k].stress_mid);
    }
    d += "\n\n# depth of the layer's middle [m], peak shear strain [%], peak shear stress\n";
    for (std::size_t k = 0; k + 1 < rows.size(); ++k)
      d += data_number(*rows[k].depth_mid) + " " + data_number(*rows[k].strain_mid) + " " +
           data_number(*rows[k].stress_mid) + "\n";
  } else {
    d += "# no strain or stress: vem-yx-motion was given no acceleration unit\n";
  }

  std::string& s = plot.script;
  s = motion_preamble(plot.name, "The peaks of acceleration, strain and stress against depth.",
                      plot.height);
  const int panels = strains ? 3 : 1;
  s += "unset key\n";
  if (panels > 1)
    s += "set multiplot layout 1," + std::to_string(panels) +
         " title \"Peaks through the profile\" font \",17\" margins 0.08, 0.98, 0.14, 0.88 "
         "spacing 0.06\n";
  else
    s += "set title \"Peak acceleration through the profile\"\n";
  s += "set yrange [" + data_number(bottom) + ":0]\n";
  s += "set ylabel \"Depth [m]\"\n";
  s += "set object 1 rect from graph 0, first " + data_number(top) + " to graph 1, first " +
       data_number(bottom) + " behind fc rgb \"#efe8d8\" fs solid 1.0 noborder\n";
  // At most about four tic marks: small strains have long labels, which would run together.
  const auto range_of = [&](double largest, const std::string& label) {
    const double high = largest > 0.0 ? 1.15 * largest : 1.0;
    const double unit = std::pow(10.0, std::floor(std::log10(high / 4.0)));
    double step = unit;
    for (const double factor : {2.0, 5.0, 10.0})
      if (high / step > 4.0) step = factor * unit;
    return "set xlabel " + in_quotes(label) + "\nset xrange [0:" + data_number(high) +
           "]\nset xtics 0, " + data_number(step) + "\n";
  };
  const std::string file = "\"" + plot.name + ".dat\"";
  if (!strains)
    s += "set label 1 \"no strain or stress: vem-yx-motion had no acceleration unit\" at graph "
         "0.98, graph 0.04 right tc rgb \"#7a6a48\" front\n";
  s += range_of(largest_acceleration, "Peak acceleration [unit of the record]");
  s += "plot " + file + " index 0 using 2:1 with " +
       (marked ? std::string("linespoints ls 1 lw 2 pt 7 ps 0.9\n") : "lines ls 1 lw 2\n");
  if (strains) {
    s += "unset ylabel\n";
    const auto steps = [&](int column, int line) {
      std::string p = "plot " + file + " index 1 using " + std::to_string(column) +
                      ":1 with lines ls " + std::to_string(line) + " lw 2";
      if (marked)
        p += ", \\\n     " + file + " index 2 using " + std::to_string(column) +
             ":1 with points ls " + std::to_string(line) + " pt 7 ps 0.9";
      return p + "\n";
    };
    s += range_of(largest_strain, "Peak shear strain [%]");
    s += steps(2, 2);
    s += range_of(largest_stress, "Peak shear stress [unit of gmod]");
    s += steps(3, 4);
    s += "unset multiplot\n";
  }
  plot.caption =
      "Peak acceleration at the top of every layer within the profile (the surface at depth 0, "
      "the half-space shaded)";
  plot.caption += strains ? ", and the peak shear strain and stress at the middle of every layer, "
                            "drawn as a step over the layer's thickness, against depth "
                            "(vem-yx-motion/profile.csv)."
                          : " against depth (vem-yx-motion/profile.csv). No strain or stress: "
                            "vem-yx-motion had no acceleration unit; give it with --acc-unit or a "
                            "/motin/ section of vem-yx.idt.";
  return plot;
}

}  // namespace

std::string input_place(const MotionSummary& summary) {
  const std::string layer = summary.input_layer ? std::to_string(*summary.input_layer) : "";
  if (summary.input_type == "within" && summary.input_layer)
    return "within the ground at the top of layer " + layer;
  if (!summary.input_at_half_space && summary.input_layer)
    return "where layer " + layer + " would crop out";
  return "where the half-space crops out";
}

MotionPlots motion_plots(const fs::path& run_dir, const MotionRun& run) {
  MotionPlots result;
  const fs::path folder = run_dir / common::kMotionFolder;
  std::error_code error;
  result.present = fs::is_directory(folder, error);
  if (!result.present) return result;
  try {
    if (run.ifrag <= 0)
      throw NotCurrent("vem-yx.idt names no record (ifrag = " + std::to_string(run.ifrag) +
                       "), so no motion belongs to it");
    const fs::file_time_type written = written_time(folder);
    check_times(written, run);
    const std::size_t n = run.input_motion.size();
    const std::vector<double> input = read_motion(folder, common::kInputMotionFile, run.frag, n);
    check_input_motion(input, run);
    const std::vector<double> surface =
        read_motion(folder, common::kSurfaceMotionFile, run.frag, n);
    result.summary = read_summary(folder, run);
    const std::vector<ProfileRow> profile = read_profile(folder, run);
    double damping = kDefaultDamping;
    const std::vector<SpectrumPointRow> spectra = read_spectra(folder, damping);
    result.plots = {acceleration_plot(input, surface, run.time_step, result.summary),
                    spectra_plot(spectra, damping), peaks_plot(profile)};
    result.written = local_time(written);
  } catch (const NotCurrent& reason) {
    result.left_out = reason.what();
  } catch (const common::BadRunFile& bad) {
    result.left_out = bad.what();
  }
  return result;
}

}  // namespace plot
