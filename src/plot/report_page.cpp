#include "plot/report_page.h"

#include <string_view>

#include "common/format.h"
#include "plot/number_text.h"

namespace plot {

namespace {

constexpr std::string_view kStyle = R"(
body { font-family: system-ui, "Segoe UI", Helvetica, Arial, sans-serif; color: #222;
       max-width: 1000px; margin: 2em auto; padding: 0 1em; line-height: 1.4; }
h1 { font-size: 1.6em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; margin-top: 1.8em; border-bottom: 1px solid #ddd; padding-bottom: 0.2em; }
p.note { color: #555; margin-top: 0; }
table { border-collapse: collapse; margin: 0.6em 0; }
th, td { padding: 0.25em 0.8em; border-bottom: 1px solid #e4e4e4; white-space: nowrap; }
th { text-align: left; background: #f4f4f4; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
table.settings th { background: none; font-weight: normal; color: #444; }
.result { font-size: 1.1em; }
figure { margin: 1.5em 0; }
figure img { max-width: 100%; height: auto; border: 1px solid #e4e4e4; }
figcaption { color: #444; margin-top: 0.3em; }
)";

// Marks each image once everything on the page has loaded (or failed to), for
// tools/check_report.sh; a reader of the page sees nothing of it.
constexpr std::string_view kLoadMarker = R"(<script>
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

std::string cell(const std::string& text) { return "<td class=\"n\">" + text + "</td>"; }

std::string setting_row(std::string_view name, const std::string& value) {
  return "<tr><th>" + std::string(name) + "</th><td>" + value + "</td></tr>\n";
}

std::string frequency_and_period(const Peak& peak) {
  return readable_number(peak.frequency) + " Hz (period " + readable_number(1.0 / peak.frequency) +
         " s)";
}

}  // namespace

std::string report_page(const ReportContent& content) {
  const common::Settings& s = content.settings;
  const int n = s.n_points;
  const double df = common::row_frequency(1, n, s.time_step);
  const int m = n / 2 + 1;

  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<title>vem-yx: site response report</title>\n";
  page += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  page += "<h1>Site response report</h1>\n";
  page +=
      "<p class=\"note\">From vem-yx.idt, Acci-yx.frd and Ampo-yx.frd of this run. Each plot "
      "is drawn by gnuplot from the data file and the script of the same name in this "
      "folder; edit a script and run <code>gnuplot NAME.gp</code> here to draw it again."
      "</p>\n";

  page += "<h2>Result</h2>\n<table class=\"settings result\">\n";
  page += setting_row("Peak amplification A1/An",
                      content.highest ? readable_number(content.highest->value) + " at " +
                                            frequency_and_period(*content.highest)
                                      : "none (no finite value)");
  page += setting_row("Fundamental frequency f₀ (lowest peak of A1/An)",
                      content.fundamental
                          ? frequency_and_period(*content.fundamental) +
                                ", A1/An = " + readable_number(content.fundamental->value)
                          : "none within the frequencies of the run");
  page += "</table>\n";

  page += "<h2>Settings</h2>\n<table class=\"settings\">\n";
  page += setting_row("N (<code>ndat</code>), points of the record and of the transform",
                      std::to_string(n));
  page += setting_row("Time step <code>tint</code>", readable_number(s.time_step, 6) + " s");
  page += setting_row("Frequency step df = 1/(N·tint)", readable_number(df, 6) + " Hz");
  page += setting_row("Frequencies of the spectra",
                      std::to_string(m) + ", from df to " + readable_number(m * df, 6) + " Hz");
  page += setting_row(
      "Bandwidth of the spectral window <code>band</code>",
      readable_number(s.bandwidth, 6) + (s.bandwidth == 0.0 ? " Hz (no smoothing)" : " Hz"));
  page += setting_row("Low cut <code>lowcut</code>", readable_number(s.low_cut, 6) + " Hz");
  page += setting_row("High cut <code>highcut</code>", readable_number(s.high_cut, 6) + " Hz");
  page += setting_row(
      "Record filtered before its spectra (<code>ifinp</code> &gt; 0)",
      (s.ifinp > 0 ? "yes" : "no") + std::string(" (ifinp = ") + std::to_string(s.ifinp) + ")");
  page += setting_row(
      "Input motion",
      s.ifrag > 0 ? "the record (ifrag = " + std::to_string(s.ifrag) + ")"
                  : "no record, a unit input spectrum (ifrag = " + std::to_string(s.ifrag) + ")");
  page += "</table>\n";

  page +=
      "<h2>Layers</h2>\n<table>\n<tr><th>No.</th><th>Top [m]</th><th>H [m]</th>"
      "<th>rho</th><th>V<sub>s</sub> [m/s]</th><th>hh</th><th>Z to the layer below</th>"
      "<th>Natural period 4H/V<sub>s</sub> [s]</th></tr>\n";
  double top = 0.0;
  for (std::size_t j = 0; j < content.layers.size(); ++j) {
    const LayerRow& layer = content.layers[j];
    const bool half_space = j + 1 == content.layers.size();
    page += "<tr>" + cell(std::to_string(layer.number)) + cell(readable_number(top, 6));
    page += half_space ? "<td>half-space</td>" : cell(readable_number(layer.thickness, 6));
    page += cell(readable_number(layer.density, 6)) + cell(readable_number(layer.velocity, 6)) +
            cell(readable_number(layer.damping_ratio, 6));
    page += half_space ? "<td></td><td></td>"
                       : cell(readable_number(layer.impedance_ratio, 4)) +
                             cell(readable_number(layer.natural_period, 4));
    page += "</tr>\n";
    top += layer.thickness;
  }
  page += "</table>\n";

  page += "<h2>Plots</h2>\n";
  for (const PlotFiles& plot : content.plots) {
    page += "<figure>\n<img src=\"" + plot.name + ".svg\" width=\"960\" height=\"" +
            std::to_string(plot.height) + "\" alt=\"" + plot.name + " plot\">\n";
    page += "<figcaption>" + plot.caption + " Files: " + plot.name + ".dat, " + plot.name +
            ".gp, " + plot.name + ".svg.</figcaption>\n</figure>\n";
  }
  page += std::string(kLoadMarker);
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace plot
