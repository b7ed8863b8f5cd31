// vem-yx-plot draws vem-yx-rvt/: its three plots from the folder's files, and a folder older
// than the input left out with the reason.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "plot_outcome.h"
#include "run/run_driver.h"
#include "rvt/rvt_program.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;

// One copied site folder serves both halves of the test: the first plot must draw the three RVT
// plots, and the second, after the folder's files are back-dated, must drop them again.
TEST(RvtReport, DrawsTheFolderAndLeavesOutAStaleOne) {
  const testing_util::ScopedTempDir scratch;
  const fs::path dir = scratch.path() / "site-a";
  // The programs write their results beside the input, so they work on a recursive copy and the
  // example folder stays as it was.
  fs::copy(fs::path(VEMYX_EXAMPLES) / "site-a", dir, fs::copy_options::recursive);
  std::ostringstream console, out, err;
  ASSERT_EQ(run::execute(dir, console), 0) << console.str();
  ASSERT_EQ(rvt::run_program({dir.string(), "--source", "6.5,20"}, out, err), common::kExitDone)
      << err.str();
  const plot_test::Outcome drawn = plot_test::run_plot(std::vector<std::string>{dir.string()});
  ASSERT_TRUE(drawn.written()) << drawn.err;
  const fs::path plots = dir / common::kPlotFolder;
  for (const char* name : {"rvt_fas", "rvt_spectra", "rvt_peaks"}) {
    EXPECT_TRUE(fs::exists(plots / (std::string(name) + ".gp"))) << name;
    EXPECT_TRUE(fs::exists(plots / (std::string(name) + ".dat"))) << name;
  }
  // One data row per row of fas.csv, and the summary's rows in the page.
  const auto fas =
      common::read_csv_numbers(dir / common::kRvtFolder / common::kFasFile, common::kFasHeader);
  // Blank lines and lines starting with # are separators and headings in the .dat file, so only
  // the others count as rows to set against fas.csv.
  std::istringstream data(read_file(plots / "rvt_fas.dat"));
  std::size_t rows = 0;
  for (std::string line; std::getline(data, line);)
    if (!line.empty() && line[0] != '#') ++rows;
  EXPECT_EQ(rows, fas.size());
  const std::string page = read_file(plots / "report.html");
  EXPECT_NE(page.find("The ground by random vibration theory"), std::string::npos);
  EXPECT_NE(page.find("<code>peak_calculator</code></td><td>V75"), std::string::npos);
  EXPECT_NE(page.find("rvt_spectra.svg"), std::string::npos);

  // Older than the input: left out, the reason on the console and in the page.
  const auto before = fs::last_write_time(dir / "vem-yx.idt") - std::chrono::seconds(10);
  // The files are set ten seconds before the input's own time rather than the input moved forward,
  // a gap wide enough that coarse file time stamps cannot hide it.
  for (const auto& file : fs::directory_iterator(dir / common::kRvtFolder))
    fs::last_write_time(file.path(), before);
  const plot_test::Outcome stale = plot_test::run_plot(std::vector<std::string>{dir.string()});
  ASSERT_TRUE(stale.written()) << stale.err;
  EXPECT_NE(stale.err.find("vem-yx-rvt/ is left out of the report: vem-yx.idt was changed"),
            std::string::npos)
      << stale.err;
  // The first plot left rvt_fas.gp here, so its absence shows that the second plot also cleared
  // what the earlier one had drawn.
  EXPECT_FALSE(fs::exists(plots / "rvt_fas.gp"));
}

TEST(RvtReport, DrawsTheSublayersOfASplitGround) {
  const testing_util::ScopedTempDir scratch;
  const fs::path dir = scratch.path() / "site-a";
  fs::copy(fs::path(VEMYX_EXAMPLES) / "site-a", dir, fs::copy_options::recursive);
  std::string idt = read_file(dir / "vem-yx.idt");
  // The new section goes in just before /motin/. If the example had no such key, find would give
  // npos and insert would throw, so the test cannot go on with an unsplit ground.
  idt.insert(idt.find("/motin/"), "/split/\n fmax frac\n 10.0 0.2\n");
  testing_util::write_file(dir / "vem-yx.idt", idt);
  std::ostringstream console, out, err;
  ASSERT_EQ(run::execute(dir, console), 0) << console.str();
  ASSERT_EQ(rvt::run_program({dir.string(), "--source", "6.5,20"}, out, err), common::kExitDone)
      << err.str();
  const plot_test::Outcome drawn = plot_test::run_plot(std::vector<std::string>{dir.string()});
  ASSERT_TRUE(drawn.written()) << drawn.err;
  // A written report is not enough here, because the plot also succeeds when it leaves the folder
  // out, as the stale case above shows.
  EXPECT_EQ(drawn.err.find("vem-yx-rvt/ is left out"), std::string::npos) << drawn.err;
  // A peak at the top of each of the nine computational layers.
  std::istringstream data(read_file(dir / common::kPlotFolder / "rvt_peaks.dat"));
  std::size_t tops = 0;
  // The loop stops at the first blank line, so only the first block of the file is counted; that
  // stop also keeps line[0] off an empty string.
  for (std::string line; std::getline(data, line) && !line.empty();)
    if (line[0] != '#') ++tops;
  EXPECT_EQ(tops, 9u);
}

}  // namespace
