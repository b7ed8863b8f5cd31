// The one-page report of a run: its settings, its layers, the peak of the amplification and
// the plots, as an HTML page that needs nothing but the SVG files beside it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/ground.h"
#include "common/settings.h"
#include "plot/motion_plots.h"
#include "plot/peaks.h"
#include "plot/plot_scripts.h"
#include "plot/rvt_plots.h"
#include "plot/site_descriptors.h"

namespace plot {

/// Where the run comes from: shown at the top of the report (escaped for HTML).
struct RunIdentity {
  std::string title;        ///< the title line of vem-yx.idt, "" when it has none
  std::string record_file;  ///< as named in /file_frag/, "" without a record
  std::string frag;
  std::string folder;       ///< the run directory, absolute
  std::string run_time;     ///< when the run files were written
  std::string report_time;  ///< when this report was made
  std::string version;      ///< of vem-yx-plot
};

struct ReportContent {
  RunIdentity identity;
  common::Settings settings;             ///< as the run used them (`ndat` after the record)
  int input_ndat = 0;                    ///< `ndat` as vem-yx.idt gives it
  int filter_passes = 1;                 ///< passes of the filter behind the spectra
  std::span<const LayerRow> layers;      ///< the layer table of the response file
  std::size_t computational_layers = 0;  ///< the layers as computed (split), the half-space too
  std::optional<common::Split> split;    ///< /split/ of vem-yx.idt, when given
  /// Why vem-yx writes no run files for this ground ("the ground has 300 layers, vem-yx takes
  /// 20"); empty when the report is drawn from them.
  std::string without_run_files;
  std::optional<Peak> highest;       ///< the largest A1/An
  std::optional<Peak> fundamental;   ///< the lowest peak of A1/An
  std::span<const PlotFiles> plots;  ///< shown in this order as `name`.svg
  SiteDescriptors site;
  /// vem-yx-motion/ beside the run: its plots and summary when drawn, or why it is left out;
  /// nothing of it shows when the folder is absent.
  const MotionPlots* motion = nullptr;
  /// vem-yx-rvt/ beside the run, the same way.
  const RvtPlots* rvt = nullptr;
};

/// The page of a folder whose ground's properties depend on frequency (vem-yx-eql's modes
/// ka02 and fdel): no input, run files nor layer table, but the mode, the iteration, the plots
/// and the motions.
struct FrequencyDependentContent {
  std::string folder;       ///< the folder drawn, absolute
  std::string report_time;  ///< when this report was made
  std::string version;      ///< of vem-yx-plot
  std::string mode;         ///< as the folder names it ("ka02", "fdel"); empty when it does not
  std::size_t layers = 0;   ///< computational layers above the half-space
  std::size_t analyses = 0;
  std::optional<double> last_change;  ///< the largest change_pct of the last analysis [%]
  std::span<const PlotFiles> plots;   ///< shown in this order as `name`.svg
  const MotionPlots* motion = nullptr;
};

/// Marks each image once everything on the page has loaded (or failed to), for
/// tools/check_report.sh; a reader of the page sees nothing of it. Every report page ends with it.
inline constexpr std::string_view kImageLoadMarker = R"(<script>
window.addEventListener("load", function () {
  var images = document.images, loaded = 0;
  for (var i = 0; i < images.length; i++) {
    var ok = images[i].complete && images[i].naturalWidth > 0;
    images[i].setAttribute("data-loaded", ok ? "yes" : "no");
    if (ok) loaded++;
  }
  document.body.setAttribute("data-images-loaded", loaded + " of " + images.length);
});
</script>
)";

/// The page "report.html". Text of the input files (title, names, folder) is escaped.
/// A small script marks each image with data-loaded="yes" or "no" once the page has loaded, and
/// the body with data-images-loaded="<loaded> of <all>", for an automated check in a browser.
std::string report_page(const ReportContent& content);

/// The page "report.html" of such a folder.
std::string frequency_dependent_page(const FrequencyDependentContent& content);

/// `text` with &, <, >, " written as HTML character references.
std::string html_escaped(std::string_view text);

}  // namespace plot
