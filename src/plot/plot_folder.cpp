#include "plot/plot_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "common/exit_status.h"
#include "common/run_files.h"
#include "common/stop.h"
#include "plot/gnuplot_runner.h"

namespace plot {

namespace {

namespace fs = std::filesystem;

// Written as the run files are: a new file that replaces the old one when complete, so a link
// in its place is replaced, never written through.
void write_text(const fs::path& path, const std::string& text) {
  try {
    common::write_whole_file(path, text);
  } catch (const common::Stop&) {
    common::refuse(common::kExitFileFault, "cannot write " + path.string());
  }
}

// Whatever else stands under the folder's name (a link, a file) is refused, never followed.
void make_folder(const fs::path& folder) {
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    common::refuse(common::kExitFileFault,
                   "cannot make the folder " + folder.string() + ": " + std::strerror(errno));
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    common::refuse(common::kExitFileFault, "cannot use " + folder.string() +
                                               ": it is not a folder (a link is not followed)");
}

void draw(const fs::path& folder, const PlotFiles& plot) {
  const std::string script = plot.name + ".gp";
  const GnuplotOutcome outcome = run_gnuplot(folder, script, std::getenv("PATH"));
  if (outcome.end == GnuplotEnd::kNotFound)
    common::refuse(common::kExitFileFault,
                   "gnuplot cannot be started (" + outcome.detail +
                       "): install it (on Debian: apt-get install gnuplot-nox), then run "
                       "vem-yx-plot again. The data files and the gnuplot scripts are written in " +
                       folder.string() + ".");
  if (outcome.end == GnuplotEnd::kFailed || !fs::exists(folder / (plot.name + ".svg")))
    common::refuse(common::kExitFileFault,
                   "gnuplot failed on " + script + " in " + folder.string() + " (" +
                       (outcome.detail.empty() ? "no " + plot.name + ".svg" : outcome.detail) +
                       ")");
}

}  // namespace

void write_report(const fs::path& folder, const Report& report) {
  make_folder(folder);
  std::error_code ignored;
  for (const std::string& name : report.stale) fs::remove(folder / name, ignored);
  for (const FolderFile& file : report.shared_data) write_text(folder / file.name, file.text);
  for (const PlotFiles& plot : report.plots) {
    if (!plot.data.empty()) write_text(folder / (plot.name + ".dat"), plot.data);
    write_text(folder / (plot.name + ".gp"), plot.script);
    fs::remove(folder / (plot.name + ".svg"), ignored);  // none stale if gnuplot fails
  }
  write_text(folder / kReportPage, report.page);
  for (const PlotFiles& plot : report.plots) draw(folder, plot);
}

}  // namespace plot
