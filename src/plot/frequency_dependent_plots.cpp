#include "plot/frequency_dependent_plots.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/exit_status.h"
#include "common/format.h"
#include "common/ground.h"
#include "common/run_file_reader.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "common/version.h"
#include "plot/file_reading.h"
#include "plot/file_times.h"
#include "plot/iteration_plots.h"
#include "plot/motion_plots.h"
#include "plot/number_text.h"
#include "plot/report_page.h"
#include "run/record_file.h"

namespace plot {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "vem-yx-plot";
constexpr const char* kPropertiesPlot = "eql_properties";

[[noreturn]] void refuse(const std::string& text) { common::refuse(common::kExitBadInput, text); }

[[noreturn]] void bad_row(const common::CsvTable& table, int line, const std::string& what) {
  throw common::BadRunFile(table.name + ", line " + std::to_string(line) + ": " + what);
}

/// The computational ground as vem-yx-motion/profile.csv gives it: the only record of the
/// layers' depths in a folder without an input.
struct ProfileGround {
  std::vector<common::Layer> layers;  ///< thicknesses only, the half-space last
  std::vector<int> layer_number;
  std::vector<int> sublayer;
};

ProfileGround profile_ground(const fs::path& motion_folder) {
  const fs::path path = motion_folder / common::kProfileFile;
  const common::CsvTable table = common::read_csv(path, common::kProfileHeader);
  if (table.rows.empty()) throw common::BadRunFile(table.name + ": no layer");
  ProfileGround ground;
  std::vector<double> tops;
  for (const common::CsvRow& row : table.rows) {
    const double layer = table.number(row, 0);
    const double top = table.number(row, 1);
    const double sublayer = table.number(row, 6);
    if (!(layer >= 1.0 && layer <= 1e6 && layer == std::floor(layer)) ||
        !(sublayer >= 1.0 && sublayer <= 1e6 && sublayer == std::floor(sublayer)))
      bad_row(table, row.line, "the layer and sublayer are not numbers 1, 2, ...");
    if (!std::isfinite(top) || (tops.empty() ? top != 0.0 : !(top > tops.back())))
      bad_row(table, row.line, "the layers' tops do not go down from 0");
    tops.push_back(top);
    ground.layer_number.push_back(static_cast<int>(layer));
    ground.sublayer.push_back(static_cast<int>(sublayer));
  }
  for (std::size_t k = 0; k < tops.size(); ++k)
    ground.layers.push_back(
        {k + 1 < tops.size() ? tops[k + 1] - tops[k] : 0.0, 0.0, 0.0, 0.0, 0.0});
  return ground;
}

/// A value of summary.csv by its quantity's name, as text; empty when it has none.
std::string summary_text(const common::CsvTable& summary, std::string_view name) {
  for (const common::CsvRow& row : summary.rows)
    if (!row.fields.empty() && row.fields[0] == name && row.fields.size() > 1) return row.fields[1];
  return {};
}

/// The motions of vem-yx-motion/ against what the folder itself holds: there is no input to
/// compare them with, and the folder was written whole by one run, so only its own files must
/// agree (their layers, N and tint).
MotionPlots folder_motion_plots(const fs::path& dir, const ProfileGround& ground,
                                const common::CsvTable& summary) {
  const fs::path folder = dir / common::kMotionFolder;
  MotionPlots left_out;
  left_out.present = true;
  const auto number = [&](std::string_view name) -> std::optional<double> {
    const std::string text = summary_text(summary, name);
    std::istringstream in(text);
    double value = 0.0;
    if (text.empty() || !(in >> value) || !std::isfinite(value)) return std::nullopt;
    return value;
  };
  const std::optional<double> n = number("n_points");
  const std::optional<double> tint = number("time_step");
  if (!n || !tint || !(*n >= 2 && *n <= common::kCompanionRecordCapacity) || !(*tint > 0.0)) {
    left_out.left_out = "summary.csv gives no n_points or time_step in range";
    return left_out;
  }
  // The frag is what input.acc says it is: columns 1-5 of its second line.
  std::optional<std::ifstream> in = open_if_present(folder / common::kInputMotionFile);
  if (!in) {
    left_out.left_out = std::string("it holds no ") + common::kInputMotionFile;
    return left_out;
  }
  // Read no further than the frag: a title line of any length costs nothing.
  in->ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  std::string frag;
  for (char c = 0; frag.size() < 5 && in->get(c) && c != '\n' && c != '\r';) frag += c;
  frag.resize(5, ' ');
  in->clear();
  in->seekg(0);
  std::vector<double> input;
  try {
    std::ostringstream ignored;
    input = run::read_record(*in, frag, static_cast<int>(2 * *n), ignored);
  } catch (const common::Stop&) {
    left_out.left_out = std::string(common::kInputMotionFile) + " holds no record of its frag";
    return left_out;
  }
  if (input.size() != static_cast<std::size_t>(*n)) {
    left_out.left_out = std::string(common::kInputMotionFile) +
                        " holds another number of values than the n_points of summary.csv";
    return left_out;
  }
  MotionRun run;
  run.ifrag = 1;
  run.input_motion = input;
  run.time_step = *tint;
  run.frag = frag;
  run.layers = ground.layers;
  run.layer_number = ground.layer_number;
  run.sublayer = ground.sublayer;
  run.split = std::any_of(ground.sublayer.begin(), ground.sublayer.end(),
                          [](int sublayer) { return sublayer > 1; });
  return motion_plots(dir, run);
}

}  // namespace

bool is_frequency_dependent_folder(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / common::kIterationsFile, ec) &&
         !fs::exists(fs::symlink_status(dir / common::kInputFileName, ec));
}

PlotFiles properties_plot(const common::CsvTable& table, std::span<const int> layer_number) {
  // One block per computational layer: a block ends where the layer changes or the frequency
  // starts again.
  struct Block {
    int layer = 0;
    std::vector<const common::CsvRow*> rows;
  };
  std::vector<Block> blocks;
  double last_frequency = 0.0;
  for (const common::CsvRow& row : table.rows) {
    if (row.fields.size() != 4) bad_row(table, row.line, "not a row of four numbers");
    const double values[] = {table.number(row, 0), table.number(row, 1), table.number(row, 2),
                             table.number(row, 3)};
    for (const double v : values)
      if (!std::isfinite(v)) bad_row(table, row.line, "a value that is not finite");
    if (!(values[1] >= 0.0)) bad_row(table, row.line, "a negative frequency");
    if (!(values[2] > 0.0 && values[2] <= 1.0) || !(values[3] >= 0.0 && values[3] < 100.0))
      bad_row(table, row.line, "G/Gmax beyond (0, 1] or damping beyond [0, 100) %");
    if (!(values[0] >= 1.0 && values[0] <= 1e6 && values[0] == std::floor(values[0])))
      bad_row(table, row.line, "the layer is not a number 1, 2, ...");
    const int layer = static_cast<int>(values[0]);
    if (blocks.empty() || blocks.back().layer != layer || !(values[1] > last_frequency)) {
      if (blocks.size() == layer_number.size())
        bad_row(table, row.line,
                "more computational layers than the " + std::to_string(layer_number.size()) +
                    " of vem-yx-motion/profile.csv");
      if (static_cast<double>(layer_number[blocks.size()]) != values[0])
        bad_row(table, row.line,
                "layer " + readable_number(values[0]) + " where vem-yx-motion/profile.csv has " +
                    "layer " + std::to_string(layer_number[blocks.size()]));
      blocks.push_back({layer, {}});
    }
    blocks.back().rows.push_back(&row);
    last_frequency = values[1];
  }
  if (blocks.size() != layer_number.size())
    throw common::BadRunFile(table.name + " has " + std::to_string(blocks.size()) +
                             " computational layers where vem-yx-motion/profile.csv has " +
                             std::to_string(layer_number.size()));

  // Every layer while the key tells them apart; else a few spread from the top to the bottom.
  std::vector<std::size_t> shown;
  const std::size_t n = blocks.size();
  if (n <= kMostPropertyLines) {
    for (std::size_t k = 0; k < n; ++k) shown.push_back(k);
  } else {
    for (std::size_t i = 0; i < kMostPropertyLines; ++i) {
      const std::size_t k = (i * (n - 1) + (kMostPropertyLines - 1) / 2) / (kMostPropertyLines - 1);
      if (shown.empty() || shown.back() != k) shown.push_back(k);
    }
  }

  PlotFiles plot;
  plot.name = kPropertiesPlot;
  plot.height = 640;
  std::string& d = plot.data;
  d = "# frequency [Hz], G/Gmax, damping [%] of the final analysis (properties.csv), 0 Hz left "
      "out of the log axis: one block per computational layer shown\n";
  std::vector<std::string> titles;
  double lowest = INFINITY, highest = 0.0;
  // A layer split into sublayers names each ("layer 2.3": its third); a whole layer needs no
  // number of its part.
  std::vector<int> sublayer_of(n, 1);
  std::map<int, int> parts;
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0 && blocks[k].layer == blocks[k - 1].layer) sublayer_of[k] = sublayer_of[k - 1] + 1;
    ++parts[blocks[k].layer];
  }
  for (const std::size_t k : shown) {
    const std::string title =
        "layer " + std::to_string(blocks[k].layer) +
        (parts[blocks[k].layer] > 1 ? "." + std::to_string(sublayer_of[k]) : std::string());
    titles.push_back(title);
    d += "# " + title + "\n";
    for (const common::CsvRow* row : blocks[k].rows) {
      const double frequency = table.number(*row, 1);
      if (!(frequency > 0.0)) continue;
      lowest = std::min(lowest, frequency);
      highest = std::max(highest, frequency);
      d += data_number(frequency) + " " + data_number(table.number(*row, 2)) + " " +
           data_number(table.number(*row, 3)) + "\n";
    }
    d += "\n\n";
  }

  std::string& s = plot.script;
  s = script_start(plot.name, "G/Gmax and damping of every layer against frequency.", plot.height,
                   "");
  s += "set logscale x 10\nset format x \"%g\"\nset mxtics 10\n";
  s += "set multiplot layout 1,2 title \"Strain-compatible properties against frequency\" font "
       "\",17\"\n";
  s += "set xlabel \"Frequency [Hz]\" offset 0,0.6\n";
  if (highest > lowest)
    s += "set xrange [" + data_number(lowest) + ":" + data_number(highest) + "]\n";
  const auto panel = [&](int column) {
    std::string line = "plot ";
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (i > 0) line += ", \\\n     ";
      line += "\"" + plot.name + ".dat\" index " + std::to_string(i) +
              " using 1:" + std::to_string(column) + " with lines lw 1.8 lc " +
              std::to_string(i + 1) + " title \"" + titles[i] + "\"";
    }
    return line + "\n";
  };
  // Below each panel: inside, a key of several layers would hide the lines where they differ.
  // Three layers a row fit the width of a panel; the margin below grows with the rows.
  const std::size_t key_rows = (shown.size() + 2) / 3;
  s += "set key outside bottom center horizontal maxcols 3 width -2\nset bmargin " +
       data_number(4.0 + 1.5 * static_cast<double>(key_rows)) + "\n";
  s += "set ylabel \"G/Gmax\"\nset yrange [0:1.05]\n";
  s += panel(2);
  s += "set ylabel \"Damping [%]\"\nset yrange [0:*]\n";
  s += panel(3);
  s += "unset multiplot\n";
  plot.caption =
      "G/Gmax and damping of the final analysis against frequency (log axis), " +
      (shown.size() == n ? std::string("one line per computational layer")
                         : std::to_string(shown.size()) + " of the " + std::to_string(n) +
                               " computational layers, spread from the top to the bottom") +
      (parts.size() < n ? " (properties.csv; layer L.s is sublayer s of layer L)"
                        : " (properties.csv)") +
      "; between its frequencies the analysis takes a monotone cubic, above the last the last "
      "value.";
  return plot;
}

Report describe_frequency_dependent(const fs::path& dir) {
  const std::string shown = dir.lexically_normal().string();
  const fs::path properties_path = dir / common::kPropertiesFile;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(properties_path, ec)))
    refuse("there is no " + std::string(common::kPropertiesFile) + " in " + shown +
           ": a folder of vem-yx-eql without vem-yx.idt is one of properties that depend on "
           "frequency (--eql-mode ka02 or fdel), which holds its properties there; run "
           "vem-yx-eql again");
  const fs::path profile = dir / common::kMotionFolder / common::kProfileFile;
  if (!fs::exists(fs::symlink_status(profile, ec)))
    refuse("there is no " + std::string(common::kMotionFolder) + "/" + common::kProfileFile +
           " in " + shown + ", which gives the depths of the layers; run vem-yx-eql again");
  Report report;
  FrequencyDependentContent content;
  MotionPlots motion;
  try {
    const ProfileGround ground = profile_ground(dir / common::kMotionFolder);
    const common::CsvTable properties =
        common::read_csv(properties_path, common::kPropertiesHeader);
    std::vector<int> soil(ground.layer_number.begin(), ground.layer_number.end() - 1);
    for (PlotFiles& plot : iteration_plots(dir, ground.layers)) report.plots.push_back(plot);
    report.plots.push_back(properties_plot(properties, soil));

    const std::vector<std::vector<double>> rows =
        common::read_iterations_numbers(dir / common::kIterationsFile);
    if (!rows.empty()) {
      const double last = rows.back()[0];
      if (last >= 1.0 && last <= 1e6) content.analyses = static_cast<std::size_t>(last);
      double change = 0.0;
      for (const auto& row : rows)
        if (row[0] == rows.back()[0]) change = std::max(change, row[6]);
      content.last_change = change;
    }
    content.layers = soil.size();
    // The summary names the mode; without it the motions are left out, the rest drawn.
    try {
      const common::CsvTable summary = common::read_csv(
          dir / common::kMotionFolder / common::kSummaryFile, common::kSummaryHeader);
      content.mode = summary_text(summary, "eql_mode");
      motion = folder_motion_plots(dir, ground, summary);
    } catch (const common::BadRunFile& bad) {
      motion.present = true;
      motion.left_out = bad.what();
    }
  } catch (const common::BadRunFile& bad) {
    refuse(bad.what());
  }
  const std::size_t own_plots = report.plots.size();
  report.motion_left_out = motion.left_out;
  report.plots.insert(report.plots.end(), motion.plots.begin(), motion.plots.end());
  const fs::path absolute = fs::absolute(dir, ec).lexically_normal();
  content.folder = absolute.string();
  if (content.folder.size() > 1 && content.folder.ends_with('/')) content.folder.pop_back();
  content.report_time = local_time(std::chrono::system_clock::now());
  content.version = common::kVersion;
  content.plots = std::span<const PlotFiles>(report.plots).first(own_plots);
  content.motion = &motion;
  report.page = frequency_dependent_page(content);
  return report;
}

void make_frequency_dependent_plots(const fs::path& dir, std::ostream& out, std::ostream& err) {
  const Report report = describe_frequency_dependent(dir);
  if (!report.motion_left_out.empty())
    err << kProgram << ": " << common::kMotionFolder
        << "/ is left out of the report: " << report.motion_left_out
        << "; run vem-yx-eql again to refresh it\n";
  const fs::path folder = dir / common::kPlotFolder;
  write_report(folder, report);
  out << kProgram << ": " << report.plots.size() << " plots and the report are in "
      << folder.string() << "; open " << (folder / kReportPage).string() << " in a browser.\n";
}

}  // namespace plot
