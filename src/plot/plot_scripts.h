// The five plots of a run: for each, the data file and the gnuplot script that draws it into
// an SVG file of the same name. Scripts name only fixed files and hold no text from the run's
// input, only fixed words and numbers, so they can be edited and run again as they are.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "common/settings.h"
#include "layered/response_file.h"
#include "plot/peaks.h"
#include "spectral/spectrum_file.h"

namespace plot {

// The rows of the run files, as their readers in the library give them.
using layered::LayerRow;
using layered::ResponseFile;
using layered::ResponseRow;
using spectral::SpectrumRow;

/// One plot: `name`.dat, `name`.gp and, once gnuplot has run, `name`.svg.
struct PlotFiles {
  std::string name;
  int height = 540;     ///< of the SVG picture, in pixels; the width is 960
  std::string caption;  ///< What the plot shows, one sentence for the report.
  std::string data;
  std::string script;
};

/// The record against time t = (i - 1) * `time_step` (`tint`). Without a record (`ifrag` <= 0)
/// the plot is an empty frame over the same time axis that says so.
PlotFiles record_plot(std::span<const double> record, double time_step, int ifrag);

/// The Fourier amplitude "F.Amp." of the spectrum file against frequency, log-log.
PlotFiles fourier_plot(std::span<const SpectrumRow> rows, int ifrag);

/// "A1/An" and "AB1/ABn" against frequency on a log frequency axis, with the fundamental
/// frequency marked and labelled when there is one.
PlotFiles amplification_plot(std::span<const ResponseRow> rows,
                             const std::optional<Peak>& fundamental);

/// "AccB" and "AccS" against frequency, log-log.
PlotFiles input_surface_plot(std::span<const ResponseRow> rows, int ifrag);

/// Shear-wave velocity and damping ratio against depth as steps, `layers` from layer 1, with the
/// last one the half-space (`nlay`), drawn to a depth below its top and shaded.
PlotFiles profile_plot(std::span<const common::Layer> layers);

}  // namespace plot
