#include "plot/plot_folder.h"

#include <cstdlib>

#include "common/exit_status.h"
#include "common/folder_writer.h"
#include "plot/gnuplot_runner.h"

namespace plot {

namespace {

namespace fs = std::filesystem;

// Draws in `work`, the new folder; `folder` names it in messages.
void draw(const fs::path& work, const fs::path& folder, const PlotFiles& plot) {
  const std::string script = plot.name + ".gp";
  const GnuplotOutcome outcome = run_gnuplot(work, script, std::getenv("PATH"));
  if (outcome.end == GnuplotEnd::kNotFound)
    common::refuse(common::kExitFileFault,
                   "gnuplot cannot be started (" + outcome.detail +
                       "): install it (on Debian: apt-get install gnuplot-nox), then run "
                       "vem-yx-plot again. The data files and the gnuplot scripts are written in " +
                       folder.string() + ".");
  if (outcome.end == GnuplotEnd::kFailed || !fs::exists(work / (plot.name + ".svg")))
    common::refuse(common::kExitFileFault,
                   "gnuplot failed on " + script + " in " + folder.string() + " (" +
                       (outcome.detail.empty() ? "no " + plot.name + ".svg" : outcome.detail) +
                       ")");
}

}  // namespace

void write_report(const fs::path& folder, const Report& report) {
  // A new folder, so nothing an earlier report left (report.stale) can be taken for current.
  common::FolderWriter files(folder, folder);
  for (const FolderFile& file : report.shared_data) files.write(file.name, file.text);
  for (const PlotFiles& plot : report.plots) {
    if (!plot.data.empty()) files.write(plot.name + ".dat", plot.data);
    files.write(plot.name + ".gp", plot.script);
  }
  files.write(kReportPage, report.page);
  try {
    for (const PlotFiles& plot : report.plots) draw(files.path(), folder, plot);
  } catch (const common::Refusal&) {
    // Without gnuplot the data files and scripts are still of use: they take the old folder's
    // place, with the pictures drawn so far.
    files.commit();
    throw;
  }
  files.commit();
}

}  // namespace plot
