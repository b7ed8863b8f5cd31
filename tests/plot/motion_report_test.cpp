// The report's plots of vem-yx-motion/: drawn from the companion's files when they belong to the
// run, with the values of those files; left out, with the reason, when they do not.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "motion/motion_program.h"
#include "plot_outcome.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

constexpr int kN = 16;
constexpr double kTint = 0.01;

/// Two layers (4 m and 6 m) over the half-space under a short record of 16 values; an open
/// band, so the record as analysed differs from it only in rounding.
void run_two_layers(const fs::path& dir) {
  write_file(dir / "vem-yx.idt",
             "Two layers\n/const/\n h\n 1.0 1.0 1.0\n/dainf/\n h\n 16\n/tcinf/\n h\n 0.01 0.0\n"
             "/niinf/\n h\n 0.5 0.25\n/flinf/\n h\n 0\n h\n 0.0 0.0 100.0\n"
             "/file_frag/\n h\n 1\n h\n               short.acc\n h\n               CS\n"
             "/lyinf/\n h\n 3\n h\n 1 4.0 1.7 24480.0 0.05\n 2 6.0 1.8 46080.0 0.05\n"
             " 3 0.0 2.1 887250.0 0.02\n");
  write_file(dir / "short.acc", "CS   a short record\n0\n1\n3\n-2\n5\n-4\n2\n0\n1\n-1\n");
  std::ostringstream console;
  ASSERT_EQ(run::execute(dir, console), 0) << console.str();
}

// Hand-written files of vem-yx-motion beside its own input.acc, values chosen to be recognised.
const char* const kSurface = "Surface motion\nCS   surface\n";
const char* const kSpectra =
    "period_s,damping,psa_input,psa_surface,ratio\n"
    "0.1,0.02,9,9,1\n1,0.02,9,9,1\n0.1,0.05,2,5,2.5\n1,0.05,4,6,1.5\n";
const char* const kProfile =
    "layer,depth_top,depth_mid,pga_top,max_strain_mid,max_stress_mid,sublayer\n"
    "1,0,2,300,0.05,12,1\n2,4,7,200,0.02,15,1\n3,10,,100,,,1\n";
const char* const kSummary =
    "quantity,value\npga_input,123.4\npga_surface,301.7\npga_ratio,2.445\ndamping,0.05\n"
    "max_psa_surface,6\nperiod_max_psa_surface,1.25\nmax_psa_ratio,2.5\n"
    "period_max_psa_ratio,0.1\nn_points,16\ntime_step,0.01\n";

/// Surface value i of the fixture: exact in binary.
double surface_value(int i) { return 0.5 * i - 3.0; }

void write_motion_folder(const fs::path& dir) {
  std::ostringstream out, err;
  ASSERT_EQ(motion::run_program({dir.string()}, out, err), common::kExitDone) << err.str();
  const fs::path folder = dir / "vem-yx-motion";
  std::string surface = kSurface;
  for (int i = 0; i < kN; ++i) surface += std::to_string(surface_value(i)) + "\n";
  write_file(folder / "surface.acc", surface);
  write_file(folder / "spectra.csv", kSpectra);
  write_file(folder / "profile.csv", kProfile);
  write_file(folder / "summary.csv", kSummary);
}

/// The values of input.acc: the lines after its title and frag lines.
std::vector<double> input_values(const fs::path& dir) {
  std::istringstream text(read_file(dir / "vem-yx-motion/input.acc"));
  std::string line;
  std::getline(text, line);
  std::getline(text, line);
  std::vector<double> values;
  while (std::getline(text, line)) values.push_back(std::stod(line));
  return values;
}

/// The blocks of a data file of the plots, each a list of rows of numbers.
std::vector<std::vector<std::vector<double>>> data_blocks(const fs::path& file) {
  std::vector<std::vector<std::vector<double>>> blocks(1);
  std::istringstream text(read_file(file));
  std::string line;
  int blank = 0;
  while (std::getline(text, line)) {
    if (line.empty()) {
      if (++blank == 2 && !blocks.back().empty()) blocks.emplace_back();
      continue;
    }
    blank = 0;
    if (line[0] == '#') continue;
    std::istringstream items(line);
    std::vector<double> row;
    for (double v; items >> v;) row.push_back(v);
    blocks.back().push_back(row);
  }
  if (blocks.back().empty()) blocks.pop_back();
  return blocks;
}

using plot_test::Outcome;

Outcome make_plots(const fs::path& dir) {
  const Outcome outcome = plot_test::run_plot(dir);
  // Where gnuplot is installed, every script must draw.
  EXPECT_TRUE(outcome.written()) << outcome.out << outcome.err;
  return outcome;
}

bool has_motion_files(const fs::path& folder) {
  for (const char* name : {"motion_acceleration", "motion_spectra", "motion_peaks"})
    for (const char* extension : {".dat", ".gp", ".svg"})
      if (fs::exists(folder / (std::string(name) + extension))) return true;
  return false;
}

TEST(MotionReport, DrawsTheFilesOfTheCompanion) {
  ScopedTempDir dir;
  run_two_layers(dir.path());
  const fs::path plots = dir.path() / "vem-yx-plots";

  // Without the folder nothing of it shows.
  Outcome outcome = make_plots(dir.path());
  EXPECT_EQ(outcome.err.find("vem-yx-motion"), std::string::npos) << outcome.err;
  EXPECT_EQ(read_file(plots / "report.html").find("Motions in the ground"), std::string::npos);
  EXPECT_FALSE(has_motion_files(plots));

  write_motion_folder(dir.path());
  outcome = make_plots(dir.path());
  EXPECT_EQ(outcome.err.find("left out"), std::string::npos) << outcome.err;

  // Time t = i·tint, the input as the companion wrote it, the surface as written above.
  const std::vector<double> input = input_values(dir.path());
  ASSERT_EQ(input.size(), static_cast<std::size_t>(kN));
  const auto acceleration = data_blocks(plots / "motion_acceleration.dat");
  ASSERT_EQ(acceleration.size(), 1u);
  ASSERT_EQ(acceleration[0].size(), static_cast<std::size_t>(kN));
  for (int i = 0; i < kN; ++i) {
    const std::vector<double>& row = acceleration[0][static_cast<std::size_t>(i)];
    ASSERT_EQ(row.size(), 3u);
    EXPECT_DOUBLE_EQ(row[0], i * kTint);
    EXPECT_DOUBLE_EQ(row[1], input[static_cast<std::size_t>(i)]);
    EXPECT_DOUBLE_EQ(row[2], surface_value(i));
  }

  // The 5 % rows, though another damping comes first: period, both PSA, the ratio.
  const auto spectra = data_blocks(plots / "motion_spectra.dat");
  ASSERT_EQ(spectra.size(), 1u);
  EXPECT_EQ(spectra[0], (std::vector<std::vector<double>>{{0.1, 2, 5, 2.5}, {1, 4, 6, 1.5}}));
  EXPECT_NE(read_file(plots / "motion_spectra.gp").find("set logscale x"), std::string::npos);

  // Peak acceleration at the layer tops down to the half-space, strain and stress at the
  // middles; depths positive and the axis drawn downwards.
  const auto peaks = data_blocks(plots / "motion_peaks.dat");
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0], (std::vector<std::vector<double>>{{0, 300}, {4, 200}, {10, 100}}));
  EXPECT_EQ(peaks[1], (std::vector<std::vector<double>>{{2, 0.05, 12}, {7, 0.02, 15}}));
  const std::string peaks_script = read_file(plots / "motion_peaks.gp");
  EXPECT_NE(peaks_script.find("set yrange [11.5:0]"), std::string::npos) << peaks_script;

  const std::string report = read_file(plots / "report.html");
  for (const char* row : {"<td><code>pga_input</code></td><td class=\"n\">123.4</td>",
                          "<td><code>pga_surface</code></td><td class=\"n\">301.7</td>",
                          "<td><code>pga_ratio</code></td><td class=\"n\">2.445</td>",
                          "<td><code>period_max_psa_surface</code></td><td class=\"n\">1.25</td>",
                          "<td><code>max_psa_ratio</code></td><td class=\"n\">2.5</td>",
                          "<td><code>period_max_psa_ratio</code></td><td class=\"n\">0.1</td>"})
    EXPECT_NE(report.find(row), std::string::npos) << row;
  for (const char* name : {"motion_acceleration", "motion_spectra", "motion_peaks"})
    EXPECT_NE(report.find("<img src=\"" + std::string(name) + ".svg\""), std::string::npos);

  // Without 5 % the first damping; without strains (no unit given) the acceleration alone.
  write_file(dir.path() / "vem-yx-motion/spectra.csv",
             "period_s,damping,psa_input,psa_surface,ratio\n0.2,0.02,3,4,1.25\n");
  write_file(dir.path() / "vem-yx-motion/profile.csv",
             "layer,depth_top,depth_mid,pga_top,max_strain_mid,max_stress_mid,sublayer\n"
             "1,0,2,300,,,1\n2,4,7,200,,,1\n3,10,,100,,,1\n");
  make_plots(dir.path());
  EXPECT_EQ(data_blocks(plots / "motion_spectra.dat"),
            (std::vector<std::vector<std::vector<double>>>{{{0.2, 3, 4, 1.25}}}));
  EXPECT_EQ(data_blocks(plots / "motion_peaks.dat"),
            (std::vector<std::vector<std::vector<double>>>{{{0, 300}, {4, 200}, {10, 100}}}));
  EXPECT_EQ(read_file(plots / "motion_peaks.gp").find("Peak shear strain"), std::string::npos);
}

// A folder that is not the companion's answer to the input as it stands is left out of the
// report with one line naming why, and the plots of an earlier report go with it.
TEST(MotionReport, LeavesOutAFolderOfAnotherInput) {
  struct Case {
    const char* what;
    void (*change)(const fs::path& folder);
    const char* reason;
  };
  const Case cases[] = {
      {"older than the input",
       [](const fs::path& folder) {
         const auto before =
             fs::last_write_time(folder / "../vem-yx.idt") - std::chrono::seconds(10);
         for (const auto& file : fs::directory_iterator(folder))
           fs::last_write_time(file.path(), before);
       },
       "vem-yx.idt was changed ("},
      {"another record",
       [](const fs::path& folder) {
         // The third value (3 in the record) after the title and the frag line.
         std::istringstream lines(read_file(folder / "input.acc"));
         std::string text;
         int number = 0;
         for (std::string line; std::getline(lines, line);)
           text += (++number == 5 ? "3.5" : line) + "\n";
         write_file(folder / "input.acc", text);
       },
       "input.acc is not the record as vem-yx.idt now has it analysed (value 3 is 3.5"},
      {"another frag",
       [](const fs::path& folder) {
         std::string text = read_file(folder / "input.acc");
         text.replace(text.find("\nCS "), 4, "\nEW ");
         write_file(folder / "input.acc", text);
       },
       "input.acc holds no values of the frag \"CS\" of vem-yx.idt"},
      {"other layers",
       [](const fs::path& folder) {
         write_file(folder / "profile.csv",
                    "layer,depth_top,depth_mid,pga_top,max_strain_mid,max_stress_mid,sublayer\n"
                    "1,0,5,300,,,1\n2,10,,100,,,1\n");
       },
       "profile.csv has 2 layers where vem-yx.idt has 3"},
      {"another time step",
       [](const fs::path& folder) {
         std::string text = read_file(folder / "summary.csv");
         text.replace(text.find("time_step,0.01"), 14, "time_step,0.02");
         write_file(folder / "summary.csv", text);
       },
       "summary.csv gives the time step 0.02 s where vem-yx.idt has tint = 0.01 s"},
      {"a file that is not a table of numbers",
       [](const fs::path& folder) {
         write_file(folder / "spectra.csv",
                    "period_s,damping,psa_input,psa_surface,ratio\n0.1,x,1,1,1\n");
       },
       "spectra.csv, line 2: \"x\" is not a number"},
      {"a file missing", [](const fs::path& folder) { fs::remove(folder / "summary.csv"); },
       "it holds no summary.csv"},
  };
  ScopedTempDir dir;
  run_two_layers(dir.path());
  const fs::path plots = dir.path() / "vem-yx-plots";
  fs::create_directory(plots);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_motion_folder(dir.path());
    write_file(plots / "motion_spectra.svg", "<svg/>\n");  // of an earlier report

    c.change(dir.path() / "vem-yx-motion");
    const Outcome outcome = make_plots(dir.path());
    const std::string line = "vem-yx-plot: vem-yx-motion/ is left out of the report: ";
    EXPECT_NE(outcome.err.find(line), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("; run vem-yx-motion again in this folder to refresh it\n"),
              std::string::npos)
        << outcome.err;
    const std::string report = read_file(plots / "report.html");
    EXPECT_NE(report.find("vem-yx-motion/ is left out of this report"), std::string::npos);
    EXPECT_EQ(report.find("pga_input"), std::string::npos);
    EXPECT_FALSE(has_motion_files(plots));
  }

  // A file that is there but cannot be read is a fault of the file system, as for the run files.
  write_motion_folder(dir.path());
  fs::remove(dir.path() / "vem-yx-motion/spectra.csv");
  fs::create_directory(dir.path() / "vem-yx-motion/spectra.csv");
  const Outcome fault = plot_test::run_plot(dir.path());
  EXPECT_EQ(fault.status, common::kExitFileFault);
  EXPECT_EQ(fault.err.rfind("vem-yx-plot: cannot read ", 0), 0u) << fault.err;
}

}  // namespace
