// The five plots of a run: for each, the data file and the gnuplot script that draws it into
// an SVG file of the same name. Scripts name only fixed files and hold no text from the run's
// input, only fixed words and numbers, so they can be edited and run again as they are.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "layered/response_file.h"
#include "plot/peaks.h"
#include "plot/true_frequency.h"
#include "spectral/spectrum_file.h"

namespace plot {

// The rows of the run files, as their readers in the library give them.
using layered::LayerRow;
using layered::ResponseFile;
using layered::ResponseRow;
using spectral::SpectrumRow;

/// The most layers whose plots mark or label each of them: beyond it (hundreds of sublayers)
/// the lines alone stay legible.
inline constexpr std::size_t kMostLabelledLayers = 30;

/// One plot: `name`.dat, `name`.gp and, once gnuplot has run, `name`.svg.
struct PlotFiles {
  std::string name;
  int height = 540;     ///< of the SVG picture, in pixels; the width is 960
  std::string caption;  ///< What the plot shows, one sentence for the report.
  std::string data;
  std::string script;
};

/// What every script of the plot folder starts with: how to draw it again, a clean state, the SVG
/// terminal `height` pixels high and one look of frame, grid and key. `key_place` is where the
/// key stands in gnuplot's words ("" for gnuplot's own place); `what`, unless empty, is the
/// first comment line.
std::string script_start(std::string_view name, std::string_view what, int height,
                         std::string_view key_place);

/// script_start() for the plots of a run: the key top right, line styles 1 to 3 and "NaN" for
/// a missing value.
std::string preamble(std::string_view name, std::string_view what, int height = 540);

/// The two panels of a response-spectrum plot, for any companion's spectra.csv: PSA of the input
/// and of the surface (columns 2 and 3 of `data_name`.dat) over periods `first`..`last` (log
/// axis) up to `largest`, titled "`title`, `percent` damping", and below their ratio (column 4),
/// up to `largest_ratio`. Needs line styles 1 to 4.
std::string spectra_panels(std::string_view data_name, std::string_view title,
                           std::string_view percent, double first, double last, double largest,
                           double largest_ratio);

/// The index of the largest absolute value (the first of equal ones).
std::size_t peak_index(std::span<const double> values);

/// The record against time t = (i - 1) * `time_step` (`tint`): as read and, beside it when
/// they differ, as analysed (after the filter passes whose spectra the spectrum file holds),
/// each with its peak marked. `filter_passes` is how many passes the analysed record had.
/// Without a record (`ifrag` <= 0) the plot is an empty frame over the same time axis that
/// says so.
PlotFiles record_plot(std::span<const double> as_read, std::span<const double> as_analysed,
                      double time_step, int ifrag, int filter_passes);

/// The Fourier amplitude "F.Amp." against frequency at the true frequencies of `points`
/// (0 Hz left out), log-log, with its Konno–Ohmachi smoothing `smoothed` (one value a point).
PlotFiles fourier_plot(std::span<const SpectrumPoint> points, std::span<const double> smoothed,
                       int ifrag);

/// "A1/An" and "AB1/ABn" against frequency on log axes, scaled to A1/An, with the
/// fundamental frequency marked and labelled inside the frame when there is one.
PlotFiles amplification_plot(std::span<const ResponsePoint> points,
                             const std::optional<Peak>& fundamental);

/// The input amplitude "AccB" and the surface amplitude A1/An · AccB at the same frequency,
/// log-log.
PlotFiles input_surface_plot(std::span<const ResponsePoint> points, int ifrag);

/// Shear-wave velocity and damping ratio against depth as steps, one for each of `layers` from
/// layer 1, with the last one the half-space (`nlay`), drawn to a depth below its top and
/// shaded. `layers` may be computational layers (a split ground): `layer_number` then gives the
/// input's layer of each, and the title counts both.
PlotFiles profile_plot(std::span<const common::Layer> layers,
                       std::span<const int> layer_number = {});

}  // namespace plot
