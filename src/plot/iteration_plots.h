// The plots of a strain-compatible run folder: the curves used with their strain-compatible
// points, and the effective strain against depth in every iteration.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "common/settings.h"
#include "plot/plot_scripts.h"

namespace plot {

/// The plots drawn from "iterations.csv" and "curves.csv" of `run_dir` (the folder that
/// vem-yx-eql writes); none when there is no "iterations.csv". `layers` give the depths. A file
/// whose layout does not match is a BadRunFile naming it and the line.
std::vector<PlotFiles> iteration_plots(const std::filesystem::path& run_dir,
                                       std::span<const common::Layer> layers);

}  // namespace plot
