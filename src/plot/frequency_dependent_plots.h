// The folder vem-yx-eql writes for a ground whose properties depend on frequency (its modes
// ka02 and fdel): no input copy and no run files of vem-yx, which cannot take such a ground,
// but the iterations, the properties per frequency and the motions of the final analysis.
#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <vector>

#include "common/companion_files.h"
#include "plot/plot_folder.h"
#include "plot/plot_scripts.h"

namespace plot {

/// The most layers the properties plot draws a line for: gnuplot's eight distinct colours.
/// Beyond it a selection spread evenly from the top to the bottom, since a key of hundreds of
/// lines tells none of them apart.
inline constexpr std::size_t kMostPropertyLines = 8;

/// True when `dir` is such a folder: it holds iterations.csv and no vem-yx.idt.
bool is_frequency_dependent_folder(const std::filesystem::path& dir);

/// G/Gmax and damping against frequency (log axis) from the rows of properties.csv (`table`,
/// read with its header), one line per computational layer or kMostPropertyLines of them. The
/// rows of one computational layer follow each other with increasing frequency; `layer_number`
/// is the input's layer of each computational layer above the half-space, from the top, which
/// the blocks must follow. A row that is not finite or out of order, or blocks that are not
/// those layers, is a BadRunFile naming the file and the line.
PlotFiles properties_plot(const common::CsvTable& table, std::span<const int> layer_number);

/// The plots and the page of the folder `dir`: the iteration plots, properties_plot, and the
/// motions of its vem-yx-motion/, the mode as its summary names it. Refuses (kExitBadInput) a
/// folder without a usable properties.csv or vem-yx-motion/profile.csv (the depths of the
/// layers), naming the file.
Report describe_frequency_dependent(const std::filesystem::path& dir);

/// vem-yx-plot on such a folder: describes it, writes `dir`/vem-yx-plots/, tells where the
/// report is on `out` and why vem-yx-motion/ is left out of it on `err`.
void make_frequency_dependent_plots(const std::filesystem::path& dir, std::ostream& out,
                                    std::ostream& err);

}  // namespace plot
