// vem-yx-plot on the folder of vem-yx-eql's modes whose properties depend on frequency.
#include "plot/frequency_dependent_plots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/run_file_reader.h"
#include "eql/eql_program.h"
#include "plot_outcome.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;

common::CsvTable properties_table(const fs::path& dir, const std::string& rows) {
  testing_util::write_file(dir / "properties.csv",
                           std::string(common::kPropertiesHeader) + "\n" + rows);
  return common::read_csv(dir / "properties.csv", common::kPropertiesHeader);
}

/// Three frequencies, 0 to 2 Hz, for each of `layers` (the input's layer of each block).
std::string rows_of(const std::vector<int>& layers) {
  std::string rows;
  for (const int layer : layers)
    for (const char* row : {",0,0.5,10\n", ",1,0.7,6\n", ",2,0.9,3\n"})
      rows += std::to_string(layer) + row;
  return rows;
}

// Layer 2 split in two: a block a sublayer, titled so; 0 Hz is left out of the log axis.
TEST(PropertiesPlot, ABlockPerComputationalLayerOnALogFrequencyAxis) {
  ScopedTempDir dir;
  const std::vector<int> layers = {1, 2, 2};
  const plot::PlotFiles plot =
      plot::properties_plot(properties_table(dir.path(), rows_of(layers)), layers);
  EXPECT_EQ(plot.name, "eql_properties");
  EXPECT_NE(plot.data.find("# layer 1\n1 0.7 6\n2 0.9 3\n\n\n# layer 2.1\n1 0.7 6\n"),
            std::string::npos)
      << plot.data;
  EXPECT_NE(plot.data.find("# layer 2.2\n1 0.7 6\n2 0.9 3\n"), std::string::npos);
  EXPECT_EQ(plot.data.find(" 0.5 10"), std::string::npos) << "0 Hz on a log axis";
  EXPECT_NE(plot.script.find("set logscale x 10"), std::string::npos);
  EXPECT_NE(plot.script.find("set xrange [1:2]"), std::string::npos);
  for (const char* line :
       {"index 2 using 1:2 with lines", "index 2 using 1:3 with lines", "title \"layer 2.2\""})
    EXPECT_NE(plot.script.find(line), std::string::npos) << line;
  EXPECT_EQ(plot.script.find("index 3"), std::string::npos);

  // Many layers: a few lines, the top and the bottom among them.
  std::vector<int> many;
  for (int k = 1; k <= 25; ++k) many.push_back(k);
  const plot::PlotFiles some =
      plot::properties_plot(properties_table(dir.path(), rows_of(many)), many);
  EXPECT_NE(some.script.find("index 7 using 1:2"), std::string::npos);
  EXPECT_EQ(some.script.find("index 8 "), std::string::npos);
  for (const char* title : {"# layer 1\n", "# layer 25\n"})
    EXPECT_NE(some.data.find(title), std::string::npos) << title;
  EXPECT_NE(some.caption.find("8 of the 25 computational layers"), std::string::npos);
}

TEST(PropertiesPlot, RefusesRowsThatAreNotTheLayersProperties) {
  struct Case {
    std::string rows;
    std::string message;
  };
  const Case cases[] = {
      {"1,0,0.5,10\n1,1,inf,6\n2,0,0.5,10\n", "line 3: a value that is not finite"},
      {"1,0,0.5,10\n1,1,1.2,6\n2,0,0.5,10\n", "line 3: G/Gmax beyond (0, 1]"},
      {"1,0,0.5,10\n3,0,0.5,10\n", "line 3: layer 3 where vem-yx-motion/profile.csv has layer 2"},
      {"1,0,0.5,10\n", "has 1 computational layers where vem-yx-motion/profile.csv has 2"},
      {"1,0,0.5,10\n2,0,0.5,10\n2,0,0.5,10\n", "line 4: more computational layers than the 2"},
      {"1,0,0.5\n2,0,0.5,10\n", "line 2: not a row of four numbers"},
      {"1,0,0.5,10\n1e300,0,0.5,10\n", "line 3: the layer is not a number 1, 2, ..."},
  };
  ScopedTempDir dir;
  const std::vector<int> layers = {1, 2};
  for (const Case& c : cases) {
    try {
      plot::properties_plot(properties_table(dir.path(), c.rows), layers);
      ADD_FAILURE() << c.rows;
    } catch (const common::BadRunFile& bad) {
      EXPECT_NE(std::string(bad.what()).find("properties.csv"), std::string::npos) << bad.what();
      EXPECT_NE(std::string(bad.what()).find(c.message), std::string::npos) << bad.what();
    }
  }
}

// The example under ka02: the folder is recognised and drawn whole, its report names the mode;
// without properties.csv it is refused, naming the file.
TEST(FrequencyDependentFolder, DrawsTheExampleUnderKa02AndNamesTheMode) {
  ScopedTempDir dir;
  fs::copy(fs::path(VEMYX_EXAMPLES) / "site-a-eql", dir.path(), fs::copy_options::recursive);
  std::ostringstream console;
  ASSERT_EQ(eql::run_program({dir.path().string(), "--eql-mode", "ka02"}, console, console),
            common::kExitDone)
      << console.str();
  const fs::path folder = dir.path() / "vem-yx-eql";
  EXPECT_TRUE(plot::is_frequency_dependent_folder(folder));
  EXPECT_FALSE(plot::is_frequency_dependent_folder(dir.path()));

  const plot_test::Outcome outcome = plot_test::run_plot(folder);
  ASSERT_TRUE(outcome.written()) << outcome.err;
  EXPECT_EQ(outcome.err.find("left out"), std::string::npos) << outcome.err;
  const fs::path plots = folder / "vem-yx-plots";
  for (const char* name : {"eql_curves", "eql_strain_profile", "eql_properties",
                           "motion_acceleration", "motion_spectra", "motion_peaks"}) {
    EXPECT_TRUE(fs::is_regular_file(plots / (std::string(name) + ".gp"))) << name;
    EXPECT_TRUE(fs::is_regular_file(plots / (std::string(name) + ".dat"))) << name;
  }
  // Four soil layers of the example, each with its block.
  const std::string data = read_file(plots / "eql_properties.dat");
  EXPECT_NE(data.find("# layer 4\n"), std::string::npos) << data;
  EXPECT_EQ(data.find("# layer 5\n"), std::string::npos) << "the half-space keeps its own";
  const std::string page = read_file(plots / "report.html");
  EXPECT_NE(page.find("<h1>Strain-compatible ground, mode ka02</h1>"), std::string::npos);
  EXPECT_NE(page.find("Kausel and Assimaki"), std::string::npos);
  EXPECT_NE(page.find("<img src=\"eql_properties.svg\""), std::string::npos);
  EXPECT_NE(page.find("<img src=\"motion_spectra.svg\""), std::string::npos);

  // The motions left out, the rest drawn.
  fs::remove(folder / "vem-yx-motion" / "surface.acc");
  const plot_test::Outcome without = plot_test::run_plot(folder);
  ASSERT_TRUE(without.written()) << without.err;
  EXPECT_NE(without.err.find("vem-yx-motion/ is left out of the report: it holds no surface.acc; "
                             "run vem-yx-eql again"),
            std::string::npos)
      << without.err;
  EXPECT_NE(read_file(plots / "report.html").find("Run vem-yx-eql again, then vem-yx-plot"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(plots / "motion_spectra.gp"));

  fs::remove(folder / "properties.csv");
  const plot_test::Outcome refused = plot_test::run_plot(folder);
  EXPECT_EQ(refused.status, common::kExitBadInput);
  EXPECT_NE(refused.err.find("there is no properties.csv in"), std::string::npos) << refused.err;
  // The folder drawn before stays as it was.
  EXPECT_TRUE(fs::is_regular_file(plots / "eql_properties.dat"));
}

}  // namespace
