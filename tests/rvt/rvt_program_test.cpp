// vem-yx-rvt as a whole: its ground against closed forms on a sharply resonant ground, its
// transfer function against the motion companion's kernel, the target inversion through the
// program, and the refusals of bad input.
#include "rvt/rvt_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/companion_files.h"
#include "common/constants.h"
#include "common/exit_status.h"
#include "common/ground.h"
#include "motion/ground_transfer.h"
#include "run/load_run.h"
#include "rvt/point_source.h"
#include "rvt/rvt_analysis.h"
#include "rvt/target_inversion.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::write_file;
using Complex = std::complex<double>;

struct Outcome {
  int status;
  std::string out, err;
};

Outcome run_rvt(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = rvt::run_program(args, out, err);
  return {status, out.str(), err.str()};
}

fs::path site_a(const fs::path& under) {
  const fs::path dir = under / "site-a";
  fs::copy(fs::path(VEMYX_EXAMPLES) / "site-a", dir, fs::copy_options::recursive);
  return dir;
}

template <typename F>
double trapezoid(double a, double b, long n, F f) {
  const double h = (b - a) / static_cast<double>(n);
  double sum = 0.5 * (f(a) + f(b));
  for (long i = 1; i < n; ++i) sum += f(a + h * static_cast<double>(i));
  return sum * h;
}

// Vanmarcke's peak factor by a plain trapezoid, beside the kernel's Gauss–Legendre rule.
double slow_v75(double m0, double m1, double m2, double duration) {
  const double nz = std::max(1.33, duration / common::kPi * std::sqrt(m2 / m0));
  const double delta_e = std::pow(1 - m1 * m1 / (m0 * m2), 0.6);
  return trapezoid(1e-9, 20.0, 200000, [&](double z) {
    const double e = std::exp(-z * z / 2);
    return 1 -
           (1 - e) * std::exp(-nz * e * (1 - std::exp(-std::sqrt(common::kPi / 2) * delta_e * z)) /
                              (1 - e));
  });
}

TEST(RvtGround, SharpResonancesGiveThePeaksOfTheExactIntegrals) {
  // One lightly damped soft layer on a much stiffer half-space (impedance ratio 0.035):
  // resonances at (2n + 1)·Vs/(4H), their damping hh plus some 2 % of radiation, peaks of
  // |TF| near 20.
  const double h_layer = 20.0, rho1 = 1.8, g1 = 1.8 * 150.0 * 150.0, hh = 0.005;
  const double rho2 = 2.6, g2 = 2.6 * 3000.0 * 3000.0, hh2 = 0.005;
  const std::vector<common::Layer> layers = {{h_layer, rho1, g1, std::sqrt(g1 / rho1), hh},
                                             {0.0, rho2, g2, std::sqrt(g2 / rho2), hh2}};
  const rvt::PointSourceModel source =
      rvt::campbell_2003(rvt::Region::kWna, 6.5, 20.0, 100.0, 0.04);
  rvt::RvtInput input;
  for (double f = 0.05; f < 60.0; f *= 1.01) {
    input.fas.frequency.push_back(f);
    input.fas.amplitude.push_back(source.fas(f) / 100.0);  // m/s with accunit 1
  }
  input.f_lo = input.fas.frequency.front();
  input.f_hi = input.fas.frequency.back();
  input.peak = {rvt::PeakCalculator::kV75, source.duration()};
  const std::vector<double> periods = {0.05, 0.1, 0.3, 0.5333, 1.0, 2.0};
  const rvt::RvtAnalysis a =
      rvt::analyse(rvt::plain_ground(layers), 1.0, input, periods, {0.05, 0.02});

  // The closed form of one layer on an elastic half-space per unit outcrop motion, and the
  // strain at mid-layer per unit outcrop displacement.
  const Complex vc1 = std::sqrt(g1 * Complex(1, 2 * hh) / rho1);
  const Complex vc2 = std::sqrt(g2 * Complex(1, 2 * hh2) / rho2);
  const Complex alpha = rho1 * vc1 / (rho2 * vc2);
  const auto surface = [&](double f) {
    const Complex k = common::kTwoPi * f / vc1;
    return 1.0 / (std::cos(k * h_layer) + Complex(0, 1) * alpha * std::sin(k * h_layer));
  };
  const auto strain = [&](double f) {
    const Complex k = common::kTwoPi * f / vc1;
    return std::abs(k * std::sin(k * h_layer / 2.0) * surface(f));
  };
  // The powers on a plain grid of 1e6 equal steps, then each peak's moments by the trapezoid.
  const long steps = 1000000;
  const double step = (input.f_hi - input.f_lo) / static_cast<double>(steps);
  // Within the layer the motion is the surface's times cos(k·z): at the top of the half-space
  // (the input's layer, the outcrop given there) surface·cos(kH), so the surface moves
  // relative to it by surface·(1 − cos kH), times the input's displacement |A|/ω² or velocity
  // |A|/ω (accunit 1).
  const auto relative = [&](double f) {
    const Complex k = common::kTwoPi * f / vc1;
    return std::norm(surface(f) * (1.0 - std::cos(k * h_layer)));
  };
  std::vector<double> f(steps + 1), surface_power(steps + 1), strain_power(steps + 1),
      rel_disp_power(steps + 1), rel_vel_power(steps + 1);
  for (long i = 0; i <= steps; ++i) {
    f[i] = input.f_lo + step * static_cast<double>(i);
    const double w = common::kTwoPi * f[i];
    const double fas2 = std::pow(input.fas.at(f[i]), 2);
    surface_power[i] = fas2 * std::norm(surface(f[i]));
    strain_power[i] = fas2 * std::pow(strain(f[i]) / (w * w), 2);
    rel_disp_power[i] = fas2 * relative(f[i]) / std::pow(w, 4);
    rel_vel_power[i] = fas2 * relative(f[i]) / (w * w);
  }
  const auto peak_of = [&](const std::vector<double>& power, auto weight) {
    double m[3] = {0, 0, 0};
    for (long i = 0; i <= steps; ++i) {
      const double end = (i == 0 || i == steps) ? 0.5 : 1.0;
      const double p = 2 * end * power[i] * weight(f[i]) * step, w = common::kTwoPi * f[i];
      m[0] += p;
      m[1] += p * w;
      m[2] += p * w * w;
    }
    return slow_v75(m[0], m[1], m[2], input.peak.duration) * std::sqrt(m[0] / input.peak.duration);
  };
  std::size_t next = 0;
  for (const double zeta : a.damping)
    for (const double period : periods) {
      const double fn = 1 / period;
      const double exact = peak_of(surface_power, [&](double x) {
        return std::pow(fn, 4) / (std::pow(fn * fn - x * x, 2) + std::pow(2 * zeta * x * fn, 2));
      });
      EXPECT_NEAR(a.psa_surface[next] / exact, 1.0, 0.005) << period << " s, " << zeta;
      ++next;
    }
  const auto one = [](double) { return 1.0; };
  EXPECT_NEAR(a.peak_strain_mid[0] / peak_of(strain_power, one), 1.0, 0.005);
  const double exact_pga = peak_of(surface_power, one);
  EXPECT_NEAR(a.peak_acceleration_top[0] / exact_pga, 1.0, 0.005);
  ASSERT_EQ(a.peak_relative_displacement_top.size(), 2u);
  EXPECT_NEAR(a.peak_relative_displacement_top[0] / peak_of(rel_disp_power, one), 1.0, 1e-6);
  EXPECT_NEAR(a.peak_relative_velocity_top[0] / peak_of(rel_vel_power, one), 1.0, 1e-6);
  EXPECT_EQ(a.peak_relative_displacement_top[1], 0.0);  // the input's layer itself
  EXPECT_EQ(a.peak_relative_velocity_top[1], 0.0);
}

TEST(RvtGround, TransferIsTheMotionCompanionsAndIsWrittenInFull) {
  const testing_util::ScopedTempDir scratch;
  const fs::path dir = site_a(scratch.path());
  const Outcome run = run_rvt({dir.string(), "--source", "6.5,20"});
  ASSERT_EQ(run.status, common::kExitDone) << run.err;
  // The motion companion's spectra at bins j·df against rvt's kernel call on the same
  // frequencies.
  const auto rows = common::read_csv_numbers(dir / "vem-yx-rvt" / "fas.csv", common::kFasHeader);
  const std::vector<common::Layer> layers = {
      {4.0, 1.70, 24480.0, std::sqrt(24480.0 / 1.70), 0.05},
      {6.0, 1.75, 44800.0, std::sqrt(44800.0 / 1.75), 0.05},
      {8.0, 1.80, 87120.0, std::sqrt(87120.0 / 1.80), 0.04},
      {12.0, 1.90, 171000.0, std::sqrt(171000.0 / 1.90), 0.03},
      {0.0, 2.10, 887250.0, std::sqrt(887250.0 / 2.10), 0.02}};
  const motion::GroundTransfer ground(layers);
  std::vector<Complex> top(5), strain(4);
  for (std::size_t i = 0; i < rows.size(); i += 37) {
    ground.at(common::kTwoPi * rows[i][0], top, strain);
    EXPECT_NEAR(rows[i][3] / std::abs(top[0]), 1.0, 1e-10) << rows[i][0] << " Hz";
    EXPECT_NEAR(rows[i][2], rows[i][1] * rows[i][3], 1e-12 * rows[i][2]);
  }
  const double df = 0.01;
  const std::size_t bins = 4000;
  const motion::TransferSpectra spectra = ground.spectra(common::kTwoPi * df, bins);
  std::vector<Complex> ones(bins, Complex(1, 0)), tf(bins);
  spectra.top_times(0, ones, tf);
  rvt::FrequencyGrid grid;
  for (std::size_t j = 1; j < bins; ++j) {
    grid.frequency.push_back(static_cast<double>(j) * df);
    grid.weight.push_back(df);
  }
  const rvt::GroundResponse response =
      rvt::ground_transfer(layers, {}, grid, std::vector<double>(grid.size(), 1.0), 0.01);
  for (std::size_t j = 1; j < bins; ++j)
    ASSERT_NEAR(std::sqrt(response.surface[j - 1]) / std::abs(tf[j]), 1.0, 1e-10) << j;
}

TEST(RvtProgram, ATargetSpectrumIsMatchedAtItsPeriods) {
  const testing_util::ScopedTempDir scratch;
  const fs::path dir = site_a(scratch.path());
  const rvt::PointSourceModel source =
      rvt::campbell_2003(rvt::Region::kCena, 6.0, 30.0, 150.0, 0.006);
  rvt::FasTable fas;
  for (double f = 0.02; f < 150.0; f *= 1.03) {
    fas.frequency.push_back(f);
    fas.amplitude.push_back(source.fas(f));
  }
  std::vector<double> periods;
  for (int i = 0; i < 30; ++i) periods.push_back(0.02 * std::pow(200.0, i / 29.0));
  const double duration = source.duration();
  const rvt::PeakModel model{rvt::PeakCalculator::kLP99, duration};
  const std::vector<double> psa = rvt::rvt_psa(fas, periods, 0.05, model, 0.002);
  std::string target = "period_s,psa\n", period_lines;
  for (std::size_t i = 0; i < periods.size(); ++i) {
    target += common::csv_number(periods[i]) + "," + common::csv_number(psa[i]) + "\n";
    period_lines += common::csv_number(periods[i]) + "\n";
  }
  write_file(dir / "target.csv", target);
  write_file(dir / "periods.txt", period_lines);
  const Outcome run = run_rvt({dir.string(), "--target", (dir / "target.csv").string(),
                               "--duration", common::csv_number(duration), "--peak-calculator",
                               "LP99", "--periods", (dir / "periods.txt").string()});
  ASSERT_EQ(run.status, common::kExitDone) << run.err;
  const auto rows =
      common::read_csv_numbers(dir / "vem-yx-rvt" / "spectra.csv", common::kMotionSpectraHeader);
  ASSERT_EQ(rows.size(), periods.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_NEAR(rows[i][2] / psa[i], 1.0, rvt::kTargetTolerance) << rows[i][0] << " s";
}

TEST(RvtProgram, BadInputIsRefusedNamingTheFileAndLineOrTheItemAndNothingIsWritten) {
  struct Case {
    const char* name;
    const char* file;  // written as input.csv, "" for none
    std::vector<std::string> args;
    int status;
    const char* said;
  };
  const std::string target_notch = [] {
    std::string text = "period_s,psa\n";
    for (int i = 0; i < 20; ++i) {
      const double t = 0.02 * std::pow(100.0, i / 19.0);
      text += common::csv_number(t) + "," + (i == 8 ? "1" : "500") + "\n";
    }
    return text;
  }();
  const std::vector<Case> cases = {
      {"negative frequency",
       "frequency_hz,fas\n0.1,1\n-0.2,1\n",
       {"--fas", "input.csv"},
       2,
       "line 3: frequency_hz -0.2 is not positive"},
      {"frequencies not increasing",
       "frequency_hz,fas\n0.1,1\n0.3,1\n0.3,2\n",
       {"--fas", "input.csv"},
       2,
       "line 4: frequency_hz 0.3 does not increase"},
      {"negative amplitude",
       "frequency_hz,fas\n0.1,1\n0.2,-1\n",
       {"--fas", "input.csv"},
       2,
       "line 3: fas -1 is not zero or more"},
      {"text for a number",
       "frequency_hz,fas\n0.1,1\n0.2,x\n",
       {"--fas", "input.csv"},
       2,
       "line 3"},
      {"another header", "f,a\n0.1,1\n0.2,1\n", {"--fas", "input.csv"}, 2, "input.csv"},
      {"frequency beyond the band",
       "frequency_hz,fas\n0.1,1\n2e4,1\n",
       {"--fas", "input.csv"},
       2,
       "line 3: frequency_hz 20000 lies outside [1e-4, 1e4]"},
      {"one row only",
       "frequency_hz,fas\n0.1,1\n",
       {"--fas", "input.csv"},
       2,
       "fewer than two rows"},
      {"a target no spectrum matches",
       target_notch.c_str(),
       {"--target", "input.csv"},
       2,
       "cannot be matched: at the period 0.1"},
      {"magnitude beyond the BT15 table",
       "",
       {"--source", "8.5,20", "--peak-calculator", "BT15"},
       2,
       "the magnitude 8.5 lies outside the BT15 table"},
      {"distance beyond the BT15 table",
       "",
       {"--source", "6.5,1500", "--peak-calculator", "BT15", "--region", "cena"},
       2,
       "the distance 1500 km lies outside the BT15 table"},
      {"BT15 without magnitude",
       "frequency_hz,fas\n0.1,1\n0.2,1\n",
       {"--fas", "input.csv", "--peak-calculator", "BT15"},
       64,
       "BT15 needs --magnitude"},
      {"no duration",
       "frequency_hz,fas\n0.1,1\n0.2,1\n",
       {"--fas", "input.csv"},
       64,
       "need --duration"},
      {"two inputs",
       "frequency_hz,fas\n0.1,1\n0.2,1\n",
       {"--fas", "input.csv", "--source", "6,20"},
       64,
       "give one input motion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing_util::ScopedTempDir scratch;
    const fs::path dir = site_a(scratch.path());
    std::vector<std::string> args = {dir.string()};
    for (const std::string& arg : c.args)
      args.push_back(arg == "input.csv" ? (dir / "input.csv").string() : arg);
    if (*c.file) write_file(dir / "input.csv", c.file);
    if (*c.file && std::string(c.name) != "no duration") {
      args.push_back("--duration");
      args.push_back("10");
    }
    const Outcome run = run_rvt(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "vem-yx-rvt"));
  }
}

TEST(RvtProgram, HelpEndsWithTheFullDescription) {
  const Outcome help = run_rvt({"--help"});
  EXPECT_EQ(help.status, common::kExitDone);
  EXPECT_NE(help.out.find("Full description: docs/vem-yx-rvt.md in the vem-yx sources.\n"),
            std::string::npos);
}

}  // namespace

namespace {

TEST(RvtProgram, EqlByRvtConvergesToAGroundWhoseStrainsGaveItsProperties) {
  const testing_util::ScopedTempDir scratch;
  const fs::path dir = scratch.path() / "site-a-eql";
  fs::copy(fs::path(VEMYX_EXAMPLES) / "site-a-eql", dir, fs::copy_options::recursive);
  const Outcome run = run_rvt({dir.string(), "--source", "6.5,20", "--peak-calculator", "BT15"});
  ASSERT_EQ(run.status, common::kExitDone) << run.err;
  const auto steps =
      common::read_csv_numbers(dir / "vem-yx-rvt" / "iterations.csv", common::kIterationsHeader);
  const auto profile = common::read_csv(dir / "vem-yx-rvt" / "profile.csv", common::kProfileHeader);
  const auto summary = common::read_csv(dir / "vem-yx-rvt" / "summary.csv", common::kSummaryHeader);
  const double last = steps.back()[0];
  std::size_t checked = 0;
  for (const auto& step : steps) {
    if (step[0] != last) continue;
    // The last step's change is within tol (1 %), so the final ground's peak strain (the
    // profile's, in percent) times ratio (0.65) is the step's effective strain within about
    // that.
    const std::size_t layer = static_cast<std::size_t>(step[1]) - 1;
    const double strain_pct = profile.number(profile.rows[layer], 4);
    EXPECT_LE(step[6], 1.0);
    EXPECT_NEAR(0.65 * strain_pct / step[2], 1.0, 0.02) << "layer " << layer + 1;
    ++checked;
  }
  EXPECT_EQ(checked, 4u);
  bool converged = false;
  for (const auto& row : summary.rows)
    if (row.fields[0] == "converged") converged = row.fields[1] == "1";
  EXPECT_TRUE(converged);

  // One iteration allowed: every file written, the status says it did not converge.
  std::string idt = read_file(dir / "vem-yx.idt");
  const auto at = idt.find("0.65  1.0  30");
  ASSERT_NE(at, std::string::npos);
  idt.replace(at, 13, "0.65  1.0  1");
  write_file(dir / "vem-yx.idt", idt);
  const Outcome once = run_rvt({dir.string(), "--source", "6.5,20"});
  EXPECT_EQ(once.status, common::kExitNotConverged) << once.err;
  EXPECT_TRUE(fs::exists(dir / "vem-yx-rvt" / "iterations.csv"));
}

}  // namespace

namespace {

std::string summary_value(const fs::path& dir, const std::string& name) {
  const auto table =
      common::read_csv(dir / "vem-yx-rvt" / common::kSummaryFile, common::kSummaryHeader);
  for (const auto& row : table.rows)
    if (row.fields[0] == name) return row.fields[1];
  return "";
}

TEST(RvtProgram, RvtinStoresTheOptionsAndTheCommandLineOverridesThem) {
  const testing_util::ScopedTempDir scratch;
  const fs::path dir = site_a(scratch.path());
  const std::string idt = read_file(dir / "vem-yx.idt");
  write_file(dir / "input.csv", "frequency_hz,fas\n0.1,1\n20,5\n50,0.1\n");
  write_file(dir / "vem-yx.idt", idt +
                                     "/rvtin/\n     option value\n  fas input.csv\n"
                                     "  duration 7.5\n  peak-calculator CLH56\n"
                                     "  complex-modulus dormieux\n");
  // The FAS file named beside vem-yx.idt, from another working folder.
  Outcome run = run_rvt({dir.string()});
  ASSERT_EQ(run.status, common::kExitDone) << run.err;
  EXPECT_EQ(summary_value(dir, "duration"), "7.5");
  EXPECT_EQ(summary_value(dir, "peak_calculator"), "CLH56");
  EXPECT_EQ(summary_value(dir, "complex_modulus"), "dormieux");
  // An input on the command line replaces the section's, and its duration with it.
  run = run_rvt({dir.string(), "--source", "6,30", "--peak-calculator", "LP99"});
  ASSERT_EQ(run.status, common::kExitDone) << run.err;
  EXPECT_NE(summary_value(dir, "duration"), "7.5");
  EXPECT_EQ(summary_value(dir, "peak_calculator"), "LP99");

  // A line the section cannot hold, or a value its option refuses: 2, the line named.
  for (const auto& [line, said] : std::vector<std::pair<std::string, std::string>>{
           {"  sauce 6.5,20\n", "line 41: \"sauce\" is no option"},
           {"  kappa -1\n", "line 41: --kappa: takes kappa"},
           {"  damping 0.05,2\n", "line 41: --damping takes fractions"},
           {"  region\n", "line 41: give the option's name and one value"}}) {
    write_file(dir / "vem-yx.idt", idt + "/rvtin/\n     option value\n  source 6.5,20\n" + line);
    fs::remove_all(dir / "vem-yx-rvt");
    const Outcome refused = run_rvt({dir.string()});
    EXPECT_EQ(refused.status, common::kExitBadInput) << line;
    EXPECT_NE(refused.err.find("/rvtin/ of vem-yx.idt, " + said), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(dir / "vem-yx-rvt"));
  }
}

}  // namespace

namespace {

// profile.csv's rows, an empty field (no value there) as NaN.
std::vector<std::vector<double>> profile_rows(const fs::path& dir) {
  const common::CsvTable table =
      common::read_csv(dir / "vem-yx-rvt" / "profile.csv", common::kProfileHeader);
  std::vector<std::vector<double>> rows;
  for (const common::CsvRow& row : table.rows) {
    rows.emplace_back();
    for (std::size_t i = 0; i < row.fields.size(); ++i)
      rows.back().push_back(row.fields[i].empty() ? std::nan("") : table.number(row, i));
  }
  return rows;
}

std::string with_section_before_motin(const std::string& idt, const std::string& section) {
  std::string text = idt;
  const auto at = text.find("/motin/");
  text.insert(at == std::string::npos ? text.size() : at, section);
  return text;
}

TEST(RvtGround, WithinInputAndKramerModulusReachTheTransfer) {
  const testing_util::ScopedTempDir scratch;
  const fs::path dir = site_a(scratch.path());
  const Outcome run = run_rvt({dir.string(), "--source", "6.5,20", "--input-layer", "3",
                               "--input-type", "within", "--complex-modulus", "kramer"});
  ASSERT_EQ(run.status, common::kExitDone) << run.err;
  const run::LoadedRun loaded = run::load_run(dir);
  const common::Ground& ground = loaded.ground;
  const motion::GroundTransfer kernel(
      ground.layers,
      motion::GroundModel{common::ComplexModulus::kKramer,
                          common::InputLocation{ground.first_of(3), common::InputType::kWithin}});
  std::vector<Complex> top(ground.size()), strain(ground.size() - 1);
  const auto rows = common::read_csv_numbers(dir / "vem-yx-rvt" / "fas.csv", common::kFasHeader);
  for (std::size_t i = 0; i < rows.size(); i += 23) {
    kernel.at(common::kTwoPi * rows[i][0], top, strain);
    EXPECT_NEAR(rows[i][3] / std::abs(top[0]), 1.0, 1e-10) << rows[i][0] << " Hz";
  }
  EXPECT_EQ(summary_value(dir, "complex_modulus"), "kramer");
  EXPECT_EQ(summary_value(dir, "input_layer"), "3");
  EXPECT_EQ(summary_value(dir, "input_type"), "within");
  // Relative to the within motion at the top of layer 3, given there: none at that top.
  const auto profile = profile_rows(dir);
  EXPECT_EQ(profile[ground.first_of(3)][7], 0.0);
  EXPECT_GT(profile[0][7], 0.0);
}

TEST(RvtProgram, DormieuxRefusesADampingAboveHalf) {
  const testing_util::ScopedTempDir scratch;
  const fs::path dir = site_a(scratch.path());
  std::string idt = read_file(dir / "vem-yx.idt");
  idt.replace(idt.find("24480.0  0.05"), 13, "24480.0  0.6");
  write_file(dir / "vem-yx.idt", idt);
  const Outcome run =
      run_rvt({dir.string(), "--source", "6.5,20", "--complex-modulus", "dormieux"});
  EXPECT_EQ(run.status, common::kExitBadInput);
  EXPECT_NE(run.err.find("hh = 0.6 of layer 1 of /lyinf/ is above 0.5"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir / "vem-yx-rvt"));
}

TEST(RvtProgram, ASplitGroundIteratesByRvtSublayerBySublayerWithItsStressRatios) {
  // Site A's strain-compatible ground at fmax 10 Hz and frac 0.2: every soil layer (Vs 120,
  // 160, 220 and 300 m/s, 4, 6, 8 and 12 m thick) in two sublayers.
  const testing_util::ScopedTempDir scratch;
  const fs::path dir = scratch.path() / "site-a-eql";
  fs::copy(fs::path(VEMYX_EXAMPLES) / "site-a-eql", dir, fs::copy_options::recursive);
  write_file(dir / "vem-yx.idt", with_section_before_motin(read_file(dir / "vem-yx.idt"),
                                                           "/split/\n fmax frac\n 10.0 0.2\n"));
  const Outcome run = run_rvt({dir.string(), "--source", "6.5,20"});
  ASSERT_EQ(run.status, common::kExitDone) << run.err;
  const auto profile = profile_rows(dir);
  const std::vector<double> thickness = {2, 2, 3, 3, 4, 4, 6, 6};
  const std::vector<double> density = {1.70, 1.70, 1.75, 1.75, 1.80, 1.80, 1.90, 1.90};
  ASSERT_EQ(profile.size(), 9u);
  double depth = 0, weight = 0;  // the total vertical stress at the sublayer's top
  for (std::size_t j = 0; j < profile.size(); ++j) {
    SCOPED_TRACE("row " + std::to_string(j + 1));
    EXPECT_EQ(profile[j][0], static_cast<double>(j / 2 + 1));  // the input's layer
    EXPECT_EQ(profile[j][6], static_cast<double>(j % 2 + 1));  // the sublayer within it
    EXPECT_NEAR(profile[j][1], depth, 1e-12);
    if (j == 8) break;
    // σ'v by hand: the unit weights rho·9.81 above, less 9.81 per metre below the table at 2 m.
    const double mid = depth + thickness[j] / 2;
    const double sigma =
        weight + density[j] * 9.81 * thickness[j] / 2 - 9.81 * std::max(0.0, mid - 2.0);
    EXPECT_NEAR(profile[j][9], profile[j][5] / sigma, 1e-12 * profile[j][9]);
    weight += density[j] * 9.81 * thickness[j];
    depth += thickness[j];
  }
  // Every sublayer iterated on its own strain: the last iteration's effective strain of each is
  // ratio times its own peak strain of the final ground, within the tolerance.
  const auto steps =
      common::read_csv_numbers(dir / "vem-yx-rvt" / "iterations.csv", common::kIterationsHeader);
  std::size_t checked = 0;
  for (const auto& step : steps) {
    if (step[0] != steps.back()[0]) continue;
    const std::size_t row = static_cast<std::size_t>(2 * (step[1] - 1) + step[8] - 1);
    EXPECT_NEAR(0.65 * profile[row][4] / step[2], 1.0, 0.02) << "row " << row + 1;
    ++checked;
  }
  EXPECT_EQ(checked, 8u);
  EXPECT_NE(profile[0][4], profile[1][4]);  // the two halves of layer 1 strain differently
}

}  // namespace
