#include "plot/report_page.h"

#include <string_view>

#include "common/format.h"
#include "plot/number_text.h"
#include "plot/true_frequency.h"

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
table.settings td { white-space: normal; }
.result { font-size: 1.1em; }
figure { margin: 1.5em 0; }
figure img { max-width: 100%; height: auto; border: 1px solid #e4e4e4; }
figcaption { color: #444; margin-top: 0.3em; }
)";

std::string cell(const std::string& text) { return "<td class=\"n\">" + text + "</td>"; }

std::string setting_row(std::string_view name, const std::string& value) {
  return "<tr><th>" + std::string(name) + "</th><td>" + value + "</td></tr>\n";
}

std::string frequency_and_period(const Peak& peak) {
  return readable_number(peak.frequency) + " Hz (period " + readable_number(1.0 / peak.frequency) +
         " s)";
}

std::string code(std::string_view name) { return "<code>" + std::string(name) + "</code>"; }

std::string figure(const PlotFiles& plot) {
  return "<figure>\n<img src=\"" + plot.name + ".svg\" width=\"960\" height=\"" +
         std::to_string(plot.height) + "\" alt=\"" + plot.name + " plot\">\n<figcaption>" +
         plot.caption + " Files: " + plot.name + ".dat, " + plot.name + ".gp, " + plot.name +
         ".svg.</figcaption>\n</figure>\n";
}

std::string summary_row(std::string_view quantity, std::string_view name,
                        const std::string& value) {
  return "<tr><th>" + std::string(quantity) + "</th><td>" + code(name) + "</td>" + cell(value) +
         "</tr>\n";
}

/// The motions in the ground from vem-yx-motion/: its summary values and plots, or why the
/// folder is left out.
/// `refresh` is what makes the folder anew.
std::string motion_section(const MotionPlots& motion,
                           std::string_view refresh = "Run vem-yx-motion again in this folder") {
  std::string page = "<h2>Motions in the ground</h2>\n";
  if (!motion.left_out.empty())
    return page + "<p class=\"note\">vem-yx-motion/ is left out of this report: " +
           html_escaped(motion.left_out) + ". " + std::string(refresh) +
           ", then vem-yx-plot, to show it.</p>\n";
  const MotionSummary& s = motion.summary;
  const std::string damping =
      s.damping ? " at " + readable_number(100.0 * *s.damping) + " % damping" : std::string();
  page += "<p class=\"note\">From vem-yx-motion/ (written " + html_escaped(motion.written) +
          "): the record as analysed taken as the motion " + input_place(s) +
          ", the "
          "motion of the free surface, their response spectra and the peaks through the "
          "profile. Accelerations and PSA are in the unit of the record; the values below are "
          "those of summary.csv.</p>\n";
  page += "<table>\n<tr><th>Quantity</th><th>summary.csv</th><th>Value</th></tr>\n";
  page += summary_row("Peak acceleration of the input", "pga_input", readable_number(s.pga_input));
  page += summary_row("Peak acceleration at the surface", "pga_surface",
                      readable_number(s.pga_surface));
  page +=
      summary_row("Ratio of the peaks, surface / input", "pga_ratio", readable_number(s.pga_ratio));
  page += summary_row("Period of the largest surface PSA" + damping + " [s]",
                      "period_max_psa_surface", readable_number(s.period_max_psa_surface));
  if (s.max_psa_surface)
    page += summary_row("Largest surface PSA" + damping, "max_psa_surface",
                        readable_number(*s.max_psa_surface));
  page += summary_row("Largest ratio of the spectra, surface / input" + damping, "max_psa_ratio",
                      readable_number(s.max_psa_ratio));
  page += summary_row("Period of the largest ratio [s]", "period_max_psa_ratio",
                      readable_number(s.period_max_psa_ratio));
  // How the companion computed them; a folder written before these rows has none of them.
  if (s.input_layer)
    page += summary_row("Layer at whose top the input is given", "input_layer",
                        std::to_string(*s.input_layer));
  if (!s.input_type.empty())
    page += summary_row("Input motion given as", "input_type", html_escaped(s.input_type));
  if (!s.complex_modulus.empty())
    page += summary_row("Form of the complex modulus", "complex_modulus",
                        html_escaped(s.complex_modulus));
  if (s.n_padded)
    page += summary_row("Points of the padded transform", "n_padded", readable_number(*s.n_padded));
  if (!s.eql_mode.empty())
    page += summary_row("Mode of vem-yx-eql (properties per frequency)", "eql_mode",
                        html_escaped(s.eql_mode));
  page += "</table>\n";
  for (const PlotFiles& plot : motion.plots) page += figure(plot);
  return page;
}

/// The ground by random vibration theory from vem-yx-rvt/: its summary and plots, or why the
/// folder is left out.
std::string rvt_section(const RvtPlots& rvt) {
  std::string page = "<h2>The ground by random vibration theory</h2>\n";
  if (!rvt.left_out.empty())
    return page + "<p class=\"note\">vem-yx-rvt/ is left out of this report: " +
           html_escaped(rvt.left_out) +
           ". Run vem-yx-rvt again in this folder, then vem-yx-plot, to show it.</p>\n";
  page += "<p class=\"note\">From vem-yx-rvt/ (written " + html_escaped(rvt.written) +
          "): the ground driven by a Fourier amplitude spectrum, its peaks by random vibration "
          "theory. The values below are those of summary.csv.</p>\n";
  page += "<table>\n<tr><th>summary.csv</th><th>Value</th></tr>\n";
  for (const auto& [name, value] : rvt.summary)
    page += "<tr><td><code>" + html_escaped(name) + "</code></td><td>" + html_escaped(value) +
            "</td></tr>\n";
  page += "</table>\n";
  for (const PlotFiles& plot : rvt.plots) page += figure(plot);
  return page;
}

/// What a mode of vem-yx-eql makes of the strain spectrum, with its sources.
std::string mode_description(std::string_view mode) {
  if (mode == "ka02")
    return "the strain spectrum smoothed to the shape of Kausel and Assimaki (2002): the "
           "effective strain up to the mean frequency, decaying above it";
  if (mode == "fdel")
    return "the strain spectrum over its peak (Sugito, Goda and Masuda 1994; Yoshida et al. "
           "2002), the effective strain below the peak's frequency";
  return "not one this version knows";
}

}  // namespace

std::string frequency_dependent_page(const FrequencyDependentContent& content) {
  const std::string mode = content.mode.empty() ? std::string("ka02 or fdel") : content.mode;
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<title>vem-yx: strain-compatible ground, mode " + html_escaped(mode) + "</title>\n";
  page += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  page += "<h1>Strain-compatible ground, mode " + html_escaped(mode) + "</h1>\n";
  page += "<table class=\"settings\">\n";
  page += setting_row(
      "Mode of vem-yx-eql",
      content.mode.empty()
          ? std::string("not named by the folder (written before the summary named it): ka02 or "
                        "fdel")
          : "<b>" + code(html_escaped(content.mode)) + "</b>: the modulus and damping of every " +
                "layer depend on frequency, taken from " + mode_description(content.mode));
  page += setting_row("Folder", code(html_escaped(content.folder)));
  page += setting_row("Computational layers above the half-space", std::to_string(content.layers));
  page += setting_row("Analyses",
                      std::to_string(content.analyses) +
                          (content.last_change ? ", the last one's change " +
                                                     readable_number(*content.last_change) + " %"
                                               : std::string()));
  page += setting_row("Report made", html_escaped(content.report_time) + " by vem-yx-plot " +
                                         html_escaped(content.version));
  page += "</table>\n";
  page +=
      "<p class=\"note\">From iterations.csv, properties.csv, curves.csv and vem-yx-motion/ of "
      "this folder. vem-yx cannot take properties that depend on frequency, so the folder holds "
      "no copy of vem-yx.idt and no run files: there is no amplification, spectrum of the run "
      "nor layer table. The rows of iterations.csv stand for each layer at the mean frequency of "
      "its strain spectrum in that analysis; properties.csv holds the properties of the final "
      "analysis at every frequency. Each plot is drawn by gnuplot from the data file and the "
      "script of the same name in this folder; edit a script and run <code>gnuplot "
      "NAME.gp</code> here to draw it again.</p>\n";
  page += "<h2>Plots</h2>\n";
  for (const PlotFiles& plot : content.plots) page += figure(plot);
  if (content.motion && content.motion->present)
    page += motion_section(*content.motion, "Run vem-yx-eql again");
  page += std::string(kImageLoadMarker);
  page += "</body>\n</html>\n";
  return page;
}

std::string html_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string report_page(const ReportContent& content) {
  const common::Settings& s = content.settings;
  const int n = s.n_points;
  const double df = common::row_frequency(1, n, s.time_step);
  const int m = n / 2 + 1;

  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<title>vem-yx: site response report</title>\n";
  page += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  const RunIdentity& id = content.identity;
  page += "<h1>Site response report</h1>\n";
  page += "<table class=\"settings\">\n";
  page += setting_row("Title (first line of vem-yx.idt)",
                      id.title.empty() ? "none" : "<b>" + html_escaped(id.title) + "</b>");
  page += setting_row(
      "Record", s.ifrag > 0
                    ? code(html_escaped(id.record_file)) + ", frag " + code(html_escaped(id.frag))
                    : "none: a unit input spectrum (ifrag = " + std::to_string(s.ifrag) + ")");
  page += setting_row("Run directory", code(html_escaped(id.folder)));
  const bool run_files = content.without_run_files.empty();
  page += setting_row("Run files written",
                      run_files ? html_escaped(id.run_time)
                                : "none: " + html_escaped(content.without_run_files) +
                                      ", so vem-yx writes no run files for it");
  page += setting_row("Report made",
                      html_escaped(id.report_time) + " by vem-yx-plot " + html_escaped(id.version));
  page += "</table>\n";
  page +=
      std::string("<p class=\"note\">") +
      (run_files ? "From vem-yx.idt, vem-yx.odt, Acci-yx.frd and Ampo-yx.frd of this run. "
                 : "From vem-yx.idt and the record: without run files of vem-yx there is no "
                   "amplification nor spectrum of the run. ") +
      "Each plot is drawn by gnuplot from the data file and the script of the same name in "
      "this folder; edit a script and run <code>gnuplot NAME.gp</code> here to draw it again. " +
      std::string(kRowLabelSentence) + "</p>\n";

  page += "<h2>Result</h2>\n<table class=\"settings result\">\n";
  if (run_files) {
    page += setting_row("Peak amplification A1/An",
                        content.highest ? readable_number(content.highest->value) + " at " +
                                              frequency_and_period(*content.highest)
                                        : "none (no finite value)");
    page += setting_row("Fundamental frequency f₀ (lowest peak of A1/An)",
                        content.fundamental
                            ? frequency_and_period(*content.fundamental) +
                                  ", A1/An = " + readable_number(content.fundamental->value)
                            : "none within the frequencies of the run");
  }
  const SiteDescriptors& site = content.site;
  page += setting_row("Site period 4·Σ(H/V<sub>s</sub>) of the layers above the half-space",
                      site.site_period > 0.0
                          ? readable_number(site.site_period) + " s (" +
                                readable_number(1.0 / site.site_period) + " Hz), over " +
                                readable_number(site.half_space_top) + " m"
                          : "none (no layer above the half-space)");
  page += setting_row(
      "V<sub>s30</sub>, 30 m over the travel time through the top 30 m",
      readable_number(site.vs30) + " m/s" +
          (site.layers_reach_30m ? std::string()
                                 : " (the layers end at " + readable_number(site.half_space_top) +
                                       " m: the half-space fills the rest of the 30 m)"));
  page += "</table>\n";

  const double nyquist = 0.5 / s.time_step;
  const int passes = content.filter_passes;
  page += "<h2>Settings as the run used them</h2>\n<table class=\"settings\">\n";
  page += setting_row("N, points of the transform (the record and its zeros)", std::to_string(n));
  page += setting_row(code("ndat") + " as given in vem-yx.idt",
                      std::to_string(content.input_ndat) +
                          (content.input_ndat != n && s.ifrag > 0
                               ? " (the capacity for the record; N is its length raised to a "
                                 "power of two)"
                               : ""));
  page += setting_row("Time step " + code("tint"), readable_number(s.time_step, 6) + " s");
  page += setting_row("Frequency step df = 1/(N·tint)", readable_number(df, 6) + " Hz");
  page += setting_row("Frequencies of the spectra",
                      std::to_string(m) + ", transform indices j = 0.." + std::to_string(m - 1) +
                          " at j·df, 0 to " + readable_number(nyquist, 6) +
                          " Hz (the Nyquist frequency)");
  page += setting_row(
      "Bandwidth of the spectral window " + code("band"),
      readable_number(s.bandwidth, 6) + (s.bandwidth == 0.0 ? " Hz (no smoothing)" : " Hz"));
  page += setting_row("Low cut " + code("lowcut"), readable_number(s.low_cut, 6) + " Hz");
  page += setting_row(
      "High cut " + code("highcut"),
      readable_number(s.high_cut, 6) + " Hz" +
          (s.high_cut > nyquist ? " (above the Nyquist frequency " + readable_number(nyquist, 6) +
                                      " Hz: no cut at the top)"
                                : ""));
  if (!(s.low_cut < s.high_cut))
    page += setting_row("Pass band",
                        "<b>empty: the low cut is not below the high cut, so every "
                        "spectrum of the record is zero</b>");
  page += setting_row(
      "Filter passes behind the spectra",
      std::to_string(passes) +
          (s.ifinp > 0
               ? ": the record is filtered (" + code("ifinp") + " = " + std::to_string(s.ifinp) +
                     " &gt; 0), and the copy whose spectra are written passes the "
                     "filter once more, as it always does"
               : ": " + code("ifinp") + " = " + std::to_string(s.ifinp) +
                     " asks for no filtering, but the copy whose spectra are written "
                     "always passes the filter (band-pass and spectral smoothing) once"));
  page += setting_row(
      "Input motion",
      s.ifrag > 0 ? "the record as analysed (ifrag = " + std::to_string(s.ifrag) + ")"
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
  if (content.split)
    page +=
        "<p class=\"note\">" + code("/split/") +
        " (fmax = " + readable_number(content.split->fmax) +
        " Hz, frac = " + readable_number(content.split->frac) + ") splits the " +
        std::to_string(content.layers.empty() ? 0 : content.layers.size() - 1) +
        " layers above the half-space into " +
        std::to_string(content.computational_layers > 0 ? content.computational_layers - 1 : 0) +
        " sublayers for the companions; vem-yx computes the layers as they are. The profile "
        "and the peaks are drawn by sublayer.</p>\n";

  page += "<h2>Plots</h2>\n";
  for (const PlotFiles& plot : content.plots) page += figure(plot);
  if (content.motion && content.motion->present) page += motion_section(*content.motion);
  if (content.rvt && content.rvt->present) page += rvt_section(*content.rvt);
  page += std::string(kImageLoadMarker);
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace plot
