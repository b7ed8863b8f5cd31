#include "plot/iteration_plots.h"

#include <algorithm>
#include <map>
#include <string>

#include "common/companion_files.h"
#include "common/run_file_reader.h"
#include "plot/number_text.h"

namespace plot {

namespace {

/// The start of both scripts: the key where gnuplot puts it, strain on a log axis.
std::string iteration_preamble(const std::string& name, const std::string& what, int height) {
  return script_start(name, what, height, "") + "set logscale x 10\nset format x \"10^{%L}\"\n";
}

/// Each curve used (one block per layer), its strain-compatible point (the last iteration's
/// effective strain, held at the curve's end) marked.
PlotFiles curves_plot(const std::vector<std::vector<double>>& curves,
                      const std::vector<std::vector<double>>& last) {
  PlotFiles plot;
  plot.name = "eql_curves";
  plot.height = 600;
  plot.caption =
      "The modulus-reduction and damping curves used, each layer's strain-compatible point "
      "marked.";
  std::map<int, std::string> blocks;
  for (const auto& row : curves)
    blocks[static_cast<int>(row[0])] +=
        data_number(row[1]) + " " + data_number(row[2]) + " " + data_number(row[3]) + "\n";
  std::string& d = plot.data;
  d = "# strain [%], G/Gmax, damping [%]: one block per curved layer, then the points\n";
  std::vector<int> order;
  for (const auto& [layer, block] : blocks) {
    d += "# layer " + std::to_string(layer) + "\n" + block + "\n\n";
    order.push_back(layer);
  }
  d += "# layer, effective strain [%], G/Gmax, damping [%] of the last iteration\n";
  for (const auto& row : last)
    if (blocks.count(static_cast<int>(row[1])))
      d += data_number(row[1]) + " " + data_number(row[2]) + " " + data_number(row[3]) + " " +
           data_number(row[4]) + "\n";
  const std::string points = std::to_string(order.size());

  std::string& s = plot.script;
  s = iteration_preamble(plot.name, "The curves used, the strain-compatible points marked.",
                         plot.height);
  s += "set multiplot layout 1,2 title \"Curves and strain-compatible points\" font \",17\"\n";
  s += "set key bottom left\nset xlabel \"Shear strain [%]\"\n";
  s += "set xrange [1e-4:10]\n";
  if (order.empty()) {
    s += "set label 1 \"no layer follows a curve\" at graph 0.5, graph 0.5 center\n";
    s += "plot 2 notitle\nunset multiplot\n";
    return plot;
  }
  s += "set ylabel \"G/Gmax\"\nset yrange [0:1.05]\n";
  const auto plot_line = [&](int column) {
    std::string line = "plot ";
    for (std::size_t i = 0; i < order.size(); ++i)
      line += "\"eql_curves.dat\" index " + std::to_string(i) +
              " using 1:" + std::to_string(column) + " with lines lw 1.8 lc " +
              std::to_string(i + 1) + " title \"layer " + std::to_string(order[i]) + "\", ";
    line += "\"eql_curves.dat\" index " + points + " using 2:" + std::to_string(column + 1) +
            " with points pt 7 ps 1.1 lc rgb \"black\" title \"strain-compatible\"\n";
    return line;
  };
  s += plot_line(2);
  s += "set key top left\nset ylabel \"Damping [%]\"\nset yrange [0:*]\n";
  s += plot_line(3);
  s += "unset multiplot\n";
  return plot;
}

/// The effective strain at the middle of every layer against depth, one line per iteration.
PlotFiles strain_profile_plot(const std::vector<std::vector<double>>& rows,
                              std::span<const common::Layer> layers) {
  PlotFiles plot;
  plot.name = "eql_strain_profile";
  plot.height = 600;
  plot.caption = "The effective strain at the middle of every layer against depth, per iteration.";
  std::vector<double> middle;
  double depth = 0.0;
  for (std::size_t k = 0; k + 1 < layers.size(); ++k) {
    const double h = layers[k].thickness;
    middle.push_back(depth + h / 2.0);
    depth += h;
  }
  // An iteration's rows come layer by layer from the surface, one a computational layer: with
  // sublayers `layer` names the input's layer, so the place in the block gives the depth.
  std::map<int, std::string> blocks;
  std::map<int, std::size_t> rows_of;
  for (const auto& row : rows) {
    const std::size_t layer = rows_of[static_cast<int>(row[0])]++;
    if (layer >= middle.size() || !(row[1] >= 1.0))
      throw common::BadRunFile(std::string(common::kIterationsFile) + ": no layer " +
                               data_number(row[1]) + " at row " + std::to_string(layer + 1) +
                               " of iteration " + data_number(row[0]));
    blocks[static_cast<int>(row[0])] +=
        data_number(row[2]) + " " + data_number(middle[layer]) + "\n";
  }
  std::string& d = plot.data;
  d = "# effective strain [%], depth of the layer's middle: one block per iteration\n";
  for (const auto& [iteration, block] : blocks)
    d += "# iteration " + std::to_string(iteration) + "\n" + block + "\n\n";
  std::string& s = plot.script;
  s = iteration_preamble(plot.name, "The effective strain against depth, per iteration.",
                         plot.height);
  s += "set title \"Effective strain at mid-layer, iterations 1 to " +
       std::to_string(blocks.size()) + "\" font \",17\"\n";
  s += "set key bottom right\nset xlabel \"Effective shear strain [%]\"\n";
  s += "set ylabel \"Depth [m]\"\nset yrange [" + data_number(depth) + ":0]\n";
  s += "plot for [i=0:" + std::to_string(std::max<std::size_t>(blocks.size(), 1) - 1) +
       "] \"eql_strain_profile.dat\" index i using 1:2 with linespoints pt 7 ps 0.7 lw 1.4 "
       "title sprintf(\"iteration %d\", i + 1)\n";
  return plot;
}

}  // namespace

std::vector<PlotFiles> iteration_plots(const std::filesystem::path& run_dir,
                                       std::span<const common::Layer> layers) {
  const std::filesystem::path iterations = run_dir / common::kIterationsFile;
  if (!std::filesystem::exists(iterations)) return {};
  const std::vector<std::vector<double>> rows = common::read_iterations_numbers(iterations);
  for (const auto& row : rows)
    if (row.size() != 8)
      throw common::BadRunFile(std::string(common::kIterationsFile) + ": a row without 8 fields");
  std::vector<std::vector<double>> curves;
  if (std::filesystem::exists(run_dir / common::kCurvesFile)) {
    curves = common::read_csv_numbers(run_dir / common::kCurvesFile, common::kCurvesHeader);
    for (const auto& row : curves)
      if (row.size() != 4)
        throw common::BadRunFile(std::string(common::kCurvesFile) + ": a row without 4 fields");
  }
  std::vector<std::vector<double>> last;
  const double last_iteration = rows.empty() ? 0.0 : rows.back()[0];
  for (const auto& row : rows)
    if (row[0] == last_iteration) last.push_back(row);
  return {curves_plot(curves, last), strain_profile_plot(rows, layers)};
}

}  // namespace plot
