// The one-page report of a run: its settings, its layers, the peak of the amplification and
// the plots, as an HTML page that needs nothing but the SVG files beside it.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "common/settings.h"
#include "plot/peaks.h"
#include "plot/plot_scripts.h"

namespace plot {

struct ReportContent {
  common::Settings settings;         ///< as the run used them (`ndat` after the record)
  std::span<const LayerRow> layers;  ///< the layer table of the response file
  std::optional<Peak> highest;       ///< the largest A1/An
  std::optional<Peak> fundamental;   ///< the lowest peak of A1/An
  std::span<const PlotFiles> plots;  ///< shown in this order as `name`.svg
};

/// The page "report.html". It holds numbers and fixed words only, no text of the input files.
/// A small script marks each image with data-loaded="yes" or "no" once the page has loaded, and
/// the body with data-images-loaded="<loaded> of <all>", for an automated check in a browser.
std::string report_page(const ReportContent& content);

}  // namespace plot
