// What the report tells: values at the frequencies they belong to, the surface amplitude from
// values at one frequency, readable scales, the site's descriptors, and a refusal of run files
// that no longer belong to their input.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/constants.h"
#include "common/exit_status.h"
#include "one_layer_run.h"
#include "plot/run_description.h"
#include "plot/site_descriptors.h"
#include "plot/smoothing.h"
#include "plot_outcome.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

// N = 1024, tint = 0.0125 s: df = 0.078125 Hz.
constexpr int kN = 1024;
constexpr double kTint = 0.0125;
constexpr double kDf = 1.0 / (kN * kTint);

/// A1/An of one undamped layer (Vs 100, rho 1.8, 10 m) over the half-space (Vs 400, rho 2.0),
/// in closed form: 1/sqrt(cos²θ + α²sin²θ), θ = ωH/Vs, α = ρ1·V1/(ρ2·V2).
double one_layer_ratio(double f) {
  const double theta = 2.0 * common::kPi * f * 10.0 / 100.0;
  const double alpha = (1.8 * 100.0) / (2.0 * 400.0);
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  return 1.0 / std::sqrt(c * c + alpha * alpha * s * s);
}

/// The run of that ground driven by a cosine of amplitude 1 at transform index `j0` (exactly
/// periodic in the record, so its spectrum is that one line), band 0 and an open band-pass, so
/// the filter pass that always happens leaves it as it is.
void run_cosine(const fs::path& dir, int j0) {
  std::string input =
      "Cosine under one soft layer\n"
      "/const/\n h\n 1.0 1.0 1.0\n/dainf/\n h\n 1024\n/tcinf/\n h\n 0.0125 0.0\n"
      "/niinf/\n h\n 0.5 0.25\n/flinf/\n h\n 0\n h\n 0.0 0.0 100.0\n"
      "/file_frag/\n h\n 1\n h\n               cosine.acc\n h\n               CS\n"
      "/lyinf/\n h\n 2\n h\n 1 10.0 1.8 18000.0 0.0\n 2 0.0 2.0 320000.0 0.0\n";
  write_file(dir / "vem-yx.idt", input);
  std::string record = "CS   a cosine\n";
  for (int i = 0; i < kN; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%.17g\n",
                  std::cos(2.0 * common::kPi * j0 * i / static_cast<double>(kN)));
    record += line;
  }
  write_file(dir / "cosine.acc", record);
  std::ostringstream console;
  ASSERT_EQ(run::execute(dir, console), 0) << console.str();
}

/// The rows of a data file of the plots: its numbers, line by line, comments left out.
std::vector<std::vector<double>> data_rows(const fs::path& file) {
  std::vector<std::vector<double>> rows;
  std::istringstream text(read_file(file));
  std::string line;
  while (std::getline(text, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream items(line);
    std::vector<double> row;
    std::string item;
    while (items >> item) row.push_back(item == "NaN" ? std::nan("") : std::stod(item));
    rows.push_back(row);
  }
  return rows;
}

/// vem-yx-plot's status on `dir`, a machine without gnuplot taking the place of done.
int make_plots(const fs::path& dir, std::string& messages) {
  const plot_test::Outcome outcome = plot_test::run_plot(dir);
  messages = outcome.out + outcome.err;
  return outcome.written() ? common::kExitDone : outcome.status;
}

// The cosine's line belongs to 32·df = 2.5 Hz, where the soft layer's fundamental is. The run
// files label its row 33·df; their AccS pairs A1/An at 33·df with it. The report draws AccB at
// 2.5 Hz and the surface amplitude as A1/An(2.5 Hz) · AccB.
TEST(Report, PutsEveryValueAtItsFrequency) {
  ScopedTempDir dir;
  constexpr int kLine = 32;
  run_cosine(dir.path(), kLine);
  std::string messages;
  const int status = make_plots(dir.path(), messages);
  ASSERT_EQ(status, common::kExitDone) << messages;
  const fs::path folder = dir.path() / "vem-yx-plots";

  const auto surface = data_rows(folder / "input_surface.dat");
  ASSERT_EQ(surface.size(), static_cast<std::size_t>(kN / 2));  // j = 1 .. N/2
  for (const auto& row : surface) {
    const int j = static_cast<int>(std::lround(row[0] / kDf));
    EXPECT_DOUBLE_EQ(row[0], j * kDf);
    const double input = j == kLine ? 1.0 : 0.0;
    EXPECT_NEAR(row[1], input, 1e-6) << "AccB at j = " << j;
    EXPECT_NEAR(row[2], one_layer_ratio(j * kDf), 1e-6 * row[2]) << "A1/An at j = " << j;
    EXPECT_NEAR(row[3], input * one_layer_ratio(j * kDf), 1e-5) << "surface at j = " << j;
  }
  // The run file's own pairing would differ visibly: its A1/An one step higher.
  EXPECT_GT(std::abs(one_layer_ratio(kLine * kDf) - one_layer_ratio((kLine + 1) * kDf)), 0.05);

  const auto fourier = data_rows(folder / "fourier_amplitude.dat");
  ASSERT_EQ(fourier.size(), static_cast<std::size_t>(kN / 2));  // 0 Hz left out
  EXPECT_DOUBLE_EQ(fourier.front()[0], kDf);
  EXPECT_DOUBLE_EQ(fourier.back()[0], 0.5 / kTint);  // the Nyquist frequency, not above
  for (const auto& row : fourier) {
    const int j = static_cast<int>(std::lround(row[0] / kDf));
    // F.Amp. = N·tint·|X| with |X| = 1/2 for the cosine's line.
    EXPECT_NEAR(row[1], j == kLine ? kN * kTint * 0.5 : 0.0, 1e-5) << "j = " << j;
  }

  const auto amplification = data_rows(folder / "amplification.dat");
  ASSERT_EQ(amplification.size(), static_cast<std::size_t>(kN / 2));
  for (const auto& row : amplification)
    EXPECT_NEAR(row[1], one_layer_ratio(row[0]), 1e-6 * row[1]) << row[0];

  const std::string report = read_file(folder / "report.html");
  EXPECT_NE(report.find("label row k with the frequency k·df"), std::string::npos);
  EXPECT_NE(report.find("Cosine under one soft layer"), std::string::npos);
  EXPECT_NE(report.find("<code>cosine.acc</code>, frag <code>CS</code>"), std::string::npos);
}

/// The top of the amplification plot's y range, from its script.
double amplification_top(const fs::path& folder) {
  const std::string script = read_file(folder / "amplification.gp");
  const std::size_t at = script.find("set yrange [");
  EXPECT_NE(at, std::string::npos);
  const std::size_t colon = script.find(':', at);
  return std::stod(script.substr(colon + 1, script.find(']', colon) - colon - 1));
}

// Without damping AB1/ABn grows without bound at the layer's resonances; the scale follows
// A1/An, whose peak (1/α) stays in the frame, and the caption says AB1/ABn leaves it.
TEST(Report, UndampedGroundKeepsTheAmplificationReadable) {
  ScopedTempDir dir;
  plot_test::run_one_layer(dir.path(), {10.0, 72000.0, 0.0});
  std::string messages;
  const int status = make_plots(dir.path(), messages);
  ASSERT_EQ(status, common::kExitDone) << messages;
  const fs::path folder = dir.path() / "vem-yx-plots";
  const double top = amplification_top(folder);
  const double peak = 1.0 / 0.45;  // 1/α
  EXPECT_GT(top, peak * 1.5);
  EXPECT_LE(top, 100.0);  // not the 1e16 of AB1/ABn
  EXPECT_NE(read_file(folder / "report.html").find("AB1/ABn rises above the frame"),
            std::string::npos);
}

TEST(Report, SiteDescriptors) {
  std::vector<common::Layer> layers(3);
  const double velocity[] = {100.0, 200.0, 400.0};
  for (std::size_t j = 0; j < 3; ++j) {
    layers[j].thickness = j < 2 ? 10.0 : 0.0;
    layers[j].velocity = velocity[j];
  }
  const plot::SiteDescriptors shallow = plot::site_descriptors(layers);
  EXPECT_DOUBLE_EQ(shallow.half_space_top, 20.0);
  EXPECT_DOUBLE_EQ(shallow.site_period, 4.0 * (0.1 + 0.05));
  EXPECT_NEAR(shallow.vs30, 30.0 / (0.1 + 0.05 + 10.0 / 400.0), 1e-12);
  EXPECT_FALSE(shallow.layers_reach_30m);

  layers[0].thickness = layers[1].thickness = 20.0;
  const plot::SiteDescriptors deep = plot::site_descriptors(layers);
  EXPECT_NEAR(deep.vs30, 30.0 / (0.2 + 0.05), 1e-12);
  EXPECT_DOUBLE_EQ(deep.site_period, 4.0 * (0.2 + 0.1));
  EXPECT_TRUE(deep.layers_reach_30m);
}

TEST(Report, KonnoOhmachiSmoothing) {
  std::vector<double> f;
  for (int j = 1; j <= 2000; ++j) f.push_back(j * 0.025);
  // A constant stays that constant: the weights are normalised.
  const std::vector<double> constant(f.size(), 3.0);
  for (const double v : plot::konno_ohmachi(f, constant)) EXPECT_NEAR(v, 3.0, 1e-12);
  // One line spreads over ±π/b decades, to the window's first zero, and is largest where it
  // was: from fc = f0·10^(π/40) on it is zero.
  std::vector<double> line(f.size(), 0.0);
  line[399] = 1.0;  // 10 Hz
  const std::vector<double> smoothed = plot::konno_ohmachi(f, line);
  std::size_t largest = 0;
  for (std::size_t i = 0; i < smoothed.size(); ++i)
    if (smoothed[i] > smoothed[largest]) largest = i;
  // A little below it: the window holds fewer samples of a linear grid at lower centres.
  EXPECT_NEAR(static_cast<double>(largest), 399.0, 2.0);
  const double zero_at = 10.0 * std::pow(10.0, common::kPi / 40.0);
  const auto near_zero = static_cast<std::size_t>(std::lround(zero_at / 0.025)) - 1;
  EXPECT_EQ(smoothed[near_zero + 1], 0.0);
  EXPECT_GT(smoothed[near_zero - 40], 1e-3 * smoothed[399]);
}

TEST(RunDescription, NamesTheFirstChangedValue) {
  const std::string echo =
      "/dainf/\n     ndat\n      1024\n"
      "/flinf/\n     ifinp     \n         0\n     band[Hz]        lowcut[Hz]      highcut[Hz]\n"
      "  0.4000000E+00  0.1000000E+00  0.2000000E+02\n"
      "/layinf/\n   No.   thickl         rho            vel        hh\n"
      "    1  0.4000000E+01  0.1700000E+01  0.1200000E+03  0.5000000E-01\n";
  EXPECT_FALSE(plot::echo_difference(echo, echo));
  struct Case {
    std::string from, to, phrase;
  };
  const Case cases[] = {
      {"0.4000000E+00  0.1000000E+00", "0.4000000E+00  0.2000000E+00",
       "lowcut of /flinf/ is 0.1 in vem-yx.odt but 0.2 in vem-yx.idt"},
      {"      1024\n", "      2048\n", "ndat of /dainf/ is \"1024\" in vem-yx.odt but \"2048\""},
      {"0.1700000E+01", "0.1800000E+01", "rho of layer 1 of /layinf/ is 1.7 in vem-yx.odt"},
  };
  for (const Case& c : cases) {
    std::string changed = echo;
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    const auto difference = plot::echo_difference(echo, changed);
    ASSERT_TRUE(difference) << c.phrase;
    EXPECT_NE(difference->find(c.phrase), std::string::npos) << *difference;
  }
  EXPECT_EQ(plot::input_title("\n  Site A, borehole 3  \n/const/\n"), "Site A, borehole 3");
  EXPECT_EQ(plot::input_title("/const/\nnot a title\n"), "");
}

// A value changed after the run, or an input file saved after it, refuses the plots with a
// line that names the change; running vem-yx again clears it.
TEST(Report, RefusesAStaleRun) {
  ScopedTempDir dir;
  plot_test::run_one_layer(dir.path(), plot_test::kDampedLayer);
  const fs::path input = dir.path() / "vem-yx.idt";
  std::string text = read_file(input);
  text.replace(text.find(" 0.0 0.0 100.0"), 14, " 0.0 0.5 100.0");
  write_file(input, text);
  std::string messages;
  EXPECT_EQ(make_plots(dir.path(), messages), common::kExitBadInput);
  EXPECT_NE(messages.find("lowcut of /flinf/ is 0 in vem-yx.odt but 0.5 in vem-yx.idt"),
            std::string::npos)
      << messages;

  std::ostringstream console;
  ASSERT_EQ(run::execute(dir.path(), console), 0);
  const fs::path response = dir.path() / "Ampo-yx.frd";
  fs::last_write_time(response, fs::last_write_time(input) - std::chrono::seconds(5));
  EXPECT_EQ(make_plots(dir.path(), messages), common::kExitBadInput);
  EXPECT_NE(messages.find("vem-yx.idt was changed ("), std::string::npos) << messages;
  EXPECT_NE(messages.find("after the run files were written"), std::string::npos) << messages;

  ASSERT_EQ(run::execute(dir.path(), console), 0);
  const int status = make_plots(dir.path(), messages);
  EXPECT_EQ(status, common::kExitDone) << messages;
}

}  // namespace
