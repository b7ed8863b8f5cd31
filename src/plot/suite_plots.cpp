#include "plot/suite_plots.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/run_file_reader.h"
#include "common/text_input.h"
#include "plot/report_page.h"

namespace plot {

namespace {

namespace fs = std::filesystem;

/// The rows of a CSV file as text fields.
std::vector<std::vector<std::string>> read_csv_fields(const fs::path& path,
                                                      std::string_view header) {
  std::vector<std::vector<std::string>> rows;
  for (common::CsvRow& row : common::read_csv(path, header).rows)
    rows.push_back(std::move(row.fields));
  return rows;
}

std::string field(const std::vector<std::string>& row, std::size_t i) {
  return i < row.size() ? row[i] : std::string();
}

std::string preamble(const std::string& name) {
  return script_start(name, "", 560, "top right") +
         "set logscale x 10\nset format x \"%g\"\nset mxtics 10\n"
         "set xlabel \"Period T [s]\"\nset datafile missing \"NaN\"\n";
}

/// A randomized study's plots: every realization's Vs profile with the median and ±1σ of
/// profile_stats.csv, the medians of peak acceleration and strain by depth, and the median
/// Fourier amplification. None when the folder holds no study's files.
bool add_study_plots(const fs::path& dir, Report& report) {
  std::error_code ec;
  if (!fs::is_regular_file(dir / common::kRealizationsFile, ec) ||
      !fs::is_regular_file(dir / common::kProfileStatsFile, ec) ||
      !fs::is_regular_file(dir / common::kAmplificationFile, ec))
    return false;
  const auto grounds =
      read_csv_fields(dir / common::kRealizationsFile, common::kRealizationsHeader);
  const auto profile =
      read_csv_fields(dir / common::kProfileStatsFile, common::kProfileStatsHeader);
  const auto amplification =
      read_csv_fields(dir / common::kAmplificationFile, common::kAmplificationHeader);
  const auto value = [](const std::vector<std::string>& row, std::size_t i) {
    return field(row, i).empty() ? std::string("NaN") : field(row, i);
  };
  const auto number = [&](const std::vector<std::string>& row, std::size_t i) {
    double x = 0.0;
    if (!common::parse_real(field(row, i), x) || !std::isfinite(x))
      common::refuse(common::kExitBadInput,
                     (dir / common::kRealizationsFile).string() +
                         ": a row whose depth_top or thickness is no number");
    return x;
  };
  // Each realization a block of steps: Vs over each layer, the half-space a tenth deeper.
  double deepest = 0.0;
  for (const auto& row : grounds) deepest = std::max(deepest, number(row, 3));
  std::string vs_data = "# vs depth: each realization's layers as steps (realizations.csv)\n";
  int realizations = 0;
  for (std::size_t i = 0; i < grounds.size(); ++i) {
    const auto& row = grounds[i];
    const double top = number(row, 3);
    const double thickness = number(row, 4);
    const bool halfspace = thickness == 0.0;
    const double bottom = halfspace ? std::max(top, deepest) + 0.1 * deepest : top + thickness;
    vs_data += value(row, 5) + ' ' + common::csv_number(top) + '\n' + value(row, 5) + ' ' +
               common::csv_number(bottom) + '\n';
    if (halfspace) {
      vs_data += "\n\n";
      ++realizations;
    }
  }
  std::string stats_data =
      "# depth median_vs ln_std_vs median_pga ln_std_pga median_strain ln_std_strain\n";
  for (const auto& row : profile) {
    for (std::size_t i = 0; i < 7; ++i) stats_data += (i ? " " : "") + value(row, i);
    stats_data += '\n';
  }
  std::string amplification_data = "# frequency_hz median_ratio ln_std_ratio\n";
  for (const auto& row : amplification)
    amplification_data += value(row, 0) + ' ' + value(row, 1) + ' ' + value(row, 2) + '\n';

  const std::string depth_axis = "set yrange [*:*] reverse\nset ylabel \"Depth\"\n";
  std::string vs =
      script_start("suite_vs", "", 620, "bottom left") + depth_axis +
      "set xlabel \"Vs\"\nset datafile missing \"NaN\"\n"
      "set title \"Vs of " +
      std::to_string(realizations) +
      " realizations, their median and exp(±σ_{ln})\"\n"
      "plot for [i=0:" +
      std::to_string(std::max(realizations - 1, 0)) +
      "] \"suite_vs_profiles.dat\" index i using 1:2 with lines lc rgb \"#b0b0b0\" "
      "lw 1 notitle, \\\n"
      "  NaN with lines lc rgb \"#b0b0b0\" lw 1 title \"each realization\", \\\n"
      "  \"suite_stats.dat\" using 2:1 with lines lc rgb \"#d1495b\" lw 2.6 "
      "title \"median\", \\\n"
      "  \"\" using ($2*exp($3)):1 with lines lc rgb \"#1f5fa8\" lw 1.6 dt 2 "
      "title \"median × exp(±σ_{ln})\", \\\n"
      "  \"\" using ($2/exp($3)):1 with lines lc rgb \"#1f5fa8\" lw 1.6 dt 2 notitle\n";
  std::string peaks =
      script_start("suite_peaks", "", 620, "bottom right") + depth_axis +
      "set datafile missing \"NaN\"\nset xlabel \"Peak acceleration\"\n"
      "set x2label \"Peak shear strain [%]\"\nset x2tics\nset xtics nomirror\n"
      "set title \"Medians by depth over the runs, with exp(±σ_{ln})\"\n"
      "plot \"suite_stats.dat\" using 4:1 with lines lc rgb \"#1f5fa8\" lw 2.4 "
      "title \"acceleration\", \\\n"
      "  \"\" using ($4*exp($5)):1 with lines lc rgb \"#1f5fa8\" lw 1 dt 2 notitle, "
      "\\\n"
      "  \"\" using ($4/exp($5)):1 with lines lc rgb \"#1f5fa8\" lw 1 dt 2 notitle, "
      "\\\n"
      "  \"\" using 6:1 axes x2y1 with lines lc rgb \"#d1495b\" lw 2.4 "
      "title \"strain\", \\\n"
      "  \"\" using ($6*exp($7)):1 axes x2y1 with lines lc rgb \"#d1495b\" lw 1 "
      "dt 2 notitle, \\\n"
      "  \"\" using ($6/exp($7)):1 axes x2y1 with lines lc rgb \"#d1495b\" lw 1 "
      "dt 2 notitle\n";
  std::string amp = script_start("suite_amplification", "", 560, "top left") +
                    "set logscale x 10\nset format x \"%g\"\nset datafile missing \"NaN\"\n"
                    "set xlabel \"Frequency [Hz]\"\nset ylabel \"FAS surface / FAS input\"\n"
                    "set title \"Fourier amplification: median over the runs and exp(±σ_{ln})\"\n"
                    "plot \"suite_amplification.dat\" using 1:2 with lines lc rgb \"#d1495b\" "
                    "lw 2.6 title \"median\", \\\n"
                    "  \"\" using 1:($2*exp($3)) with lines lc rgb \"#1f5fa8\" lw 1.6 dt 2 "
                    "title \"median × exp(±σ_{ln})\", \\\n"
                    "  \"\" using 1:($2/exp($3)) with lines lc rgb \"#1f5fa8\" lw 1.6 dt 2 "
                    "notitle\n";
  report.shared_data.push_back({"suite_vs_profiles.dat", vs_data});
  report.shared_data.push_back({"suite_stats.dat", stats_data});
  report.shared_data.push_back({"suite_amplification.dat", amplification_data});
  report.plots.push_back({"suite_vs", 620, "", "", vs});
  report.plots.push_back({"suite_peaks", 620, "", "", peaks});
  report.plots.push_back({"suite_amplification", 560, "", "", amp});
  return true;
}

}  // namespace

bool is_suite_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / common::kPlanFile, ec) &&
         fs::is_regular_file(dir / common::kRunsFile, ec);
}

Report describe_suite(const std::filesystem::path& dir) {
  std::string runs_data;
  std::vector<std::vector<std::string>> runs;
  bool study_runs = false;
  std::vector<std::vector<std::string>> statistics;
  int used = 0;
  try {
    // A randomized study's runs.csv has the realization last.
    try {
      runs = read_csv_fields(dir / common::kRunsFile, common::kRunsHeader);
    } catch (const common::BadRunFile& plain) {
      try {
        runs = read_csv_fields(dir / common::kRunsFile,
                               std::string(common::kRunsHeader) + ",realization");
        study_runs = true;
      } catch (const common::BadRunFile&) {
        throw plain;
      }
    }
    statistics = read_csv_fields(dir / common::kSuiteSpectraFile, common::kSuiteSpectraHeader);
    for (const auto& run : runs) {
      if (field(run, 4) != "0") continue;
      // An equivalent-linear run says whether it converged; its spectra are those of the
      // strain-compatible ground.
      // A random-vibration run's spectra are in vem-yx-rvt/, in the same layout.
      const fs::path motion =
          field(run, 1).starts_with("rvt:") ? dir / field(run, 0) / common::kRvtFolder
          : field(run, 7).empty()
              ? dir / field(run, 0) / common::kMotionFolder
              : dir / field(run, 0) / common::kEqlFolder / common::kMotionFolder;
      const common::CsvTable table =
          common::read_csv(motion / common::kMotionSpectraFile, common::kMotionSpectraHeader);
      runs_data += "# " + field(run, 0) + ": period_s ratio psa_input psa_surface (5 %)\n";
      for (const common::CsvRow& row : table.rows) {
        // A damping that is no number is told with its file and line.
        if (std::abs(table.number(row, 1) - 0.05) > 1e-9) continue;
        const auto& cells = row.fields;
        runs_data += field(cells, 0) + ' ' + field(cells, 4) + ' ' + field(cells, 2) + ' ' +
                     field(cells, 3) + '\n';
      }
      runs_data += "\n\n";
      ++used;
    }
  } catch (const common::BadRunFile& bad) {
    common::refuse(common::kExitBadInput, bad.what());
  }
  std::string suite_data =
      "# period_s median_ratio ln_std_ratio median_psa_input "
      "median_psa_surface n (spectra.csv)\n";
  for (const auto& row : statistics) {
    const auto value = [&](std::size_t i) { return field(row, i).empty() ? "NaN" : field(row, i); };
    suite_data += value(0) + ' ' + value(2) + ' ' + value(3) + ' ' + value(4) + ' ' + value(5) +
                  ' ' + value(6) + '\n';
  }

  std::string ratio = preamble("suite_ratio");
  ratio += "set title \"Surface-to-input ratio of the 5 % response spectra, " +
           std::to_string(used) + " runs\"\nset ylabel \"PSA surface / PSA input\"\n";
  std::string spectra = preamble("suite_spectra");
  spectra += "set title \"5 % response spectra of the input and the surface, " +
             std::to_string(used) +
             " runs\"\nset ylabel \"PSA [unit of the records]\"\n"
             "set logscale y 10\nset format y \"10^{%L}\"\n";
  if (used == 0) {
    const std::string none =
        "set label 1 \"No run ended normally\" at graph 0.5,0.5 center\n"
        "plot NaN notitle\n";
    ratio += none;
    spectra += none;
  } else {
    const std::string runs_loop =
        "for [i=0:" + std::to_string(used - 1) + "] \"suite_runs.dat\" index i using 1:";
    ratio += "plot " + runs_loop +
             "2 with lines lc rgb \"#b0b0b0\" lw 1 notitle, \\\n"
             "  NaN with lines lc rgb \"#b0b0b0\" lw 1 title \"each run\", \\\n"
             "  \"suite.dat\" using 1:2 with lines lc rgb \"#d1495b\" lw 2.6 title \"median\", \\\n"
             "  \"\" using 1:($2*exp($3)) with lines lc rgb \"#1f5fa8\" lw 1.6 dt 2 "
             "title \"median × exp(±σ_{ln})\", \\\n"
             "  \"\" using 1:($2/exp($3)) with lines lc rgb \"#1f5fa8\" lw 1.6 dt 2 notitle\n";
    spectra += "plot " + runs_loop +
               "3 with lines lc rgb \"#9fbfe0\" lw 1 notitle, \\\n"
               "  " +
               runs_loop +
               "4 with lines lc rgb \"#eaa9b2\" lw 1 notitle, \\\n"
               "  \"suite.dat\" using 1:4 with lines lc rgb \"#1f5fa8\" lw 2.6 "
               "title \"input, median\", \\\n"
               "  \"\" using 1:5 with lines lc rgb \"#d1495b\" lw 2.6 title \"surface, median\"\n";
  }

  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<title>vem-yx suite</title>\n<style>body{font-family:sans-serif;max-width:1000px;"
      "margin:1em auto}table{border-collapse:collapse}td,th{border:1px solid #ccc;"
      "padding:2px 8px;text-align:right}</style></head><body>\n"
      "<h1>Suite of motions</h1>\n<p>" +
      std::to_string(runs.size()) + " runs, " + std::to_string(used) +
      " ended normally and enter the statistics.</p>\n<table>\n"
      "<tr><th>run</th><th>record</th><th>frag</th><th>scale</th><th>exit status</th>"
      "<th>PGA input</th><th>PGA surface</th><th>converged</th>" +
      std::string(study_runs ? "<th>realization</th>" : "") + "</tr>\n";
  for (const auto& run : runs) {
    page += "<tr>";
    for (std::size_t i = 0; i < (study_runs ? 9u : 8u); ++i)
      page += "<td>" + html_escaped(field(run, i)) + "</td>";
    page += "</tr>\n";
  }
  Report report;
  const bool study = add_study_plots(dir, report);
  page +=
      "</table>\n"
      "<h2>Spectral ratio</h2><p>Each run's ratio of the 5 % response spectra (grey), "
      "their median and the median times and divided by exp(σ<sub>ln</sub>), the sample "
      "log standard deviation.</p><img src=\"suite_ratio.svg\" alt=\"spectral ratios\">\n"
      "<h2>Response spectra</h2><p>Input (blue) and surface (red) spectra of every run, "
      "with their medians.</p><img src=\"suite_spectra.svg\" alt=\"response spectra\">\n";
  if (study)
    page +=
        "<h2>Randomized grounds</h2><p>Every realization's Vs (grey), the median and the median "
        "times and divided by exp(σ<sub>ln</sub>) by depth (profile_stats.csv).</p>"
        "<img src=\"suite_vs.svg\" alt=\"Vs profiles\">\n"
        "<p>Median peak acceleration and peak strain by depth over the runs.</p>"
        "<img src=\"suite_peaks.svg\" alt=\"peaks by depth\">\n"
        "<p>Median ratio of the Fourier amplitudes of surface and input "
        "(amplification.csv).</p><img src=\"suite_amplification.svg\" alt=\"amplification\">\n";
  page += std::string(kImageLoadMarker) + "</body></html>\n";

  report.shared_data.insert(report.shared_data.begin(),
                            {{"suite_runs.dat", runs_data}, {"suite.dat", suite_data}});
  // The scripts read the shared data files: they have none of their own.
  report.plots.insert(report.plots.begin(), {{"suite_ratio", 560, "", "", ratio},
                                             {"suite_spectra", 560, "", "", spectra}});
  report.page = page;
  return report;
}

void make_suite_plots(const std::filesystem::path& dir, std::ostream& out) {
  const Report report = describe_suite(dir);
  const fs::path folder = dir / common::kPlotFolder;
  write_report(folder, report);
  out << "vem-yx-plot: the suite's report is " << (folder / kReportPage).string() << '\n';
}

}  // namespace plot
