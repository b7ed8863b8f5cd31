#include "eql/eql_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/companion_files.h"
#include "common/constants.h"
#include "common/exit_status.h"
#include "common/run_files.h"
#include "eql/equivalent_linear.h"
#include "eql/input_copy.h"
#include "eql/soil.h"
#include "motion/ground_motions.h"
#include "motion/ground_transfer.h"
#include "motion/motion_program.h"
#include "run/load_run.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

/// A record of 1000 samples at 0.01 s in cm/s²: a few sines under a build-up and decay,
/// peak about 100.
std::string record_text() {
  std::ostringstream text;
  text << "Test record, cm/s2\nNS   horizontal\n";
  text.precision(9);
  for (int i = 0; i < 1000; ++i) {
    const double t = 0.01 * i;
    const double envelope = t < 2.0 ? t / 2.0 : std::exp(-(t - 2.0) / 2.5);
    const double value = envelope * (60.0 * std::sin(2 * common::kPi * 1.7 * t) +
                                     40.0 * std::sin(2 * common::kPi * 3.1 * t + 0.4) +
                                     25.0 * std::sin(2 * common::kPi * 6.3 * t + 1.1));
    text << value << "\n";
  }
  return text.str();
}

/// The example's settings, a record of 1000 values, and the given layer and extra lines.
std::string input_text(const std::string& layers, const std::string& extra) {
  return "Test ground\n"
         "/const/\n h\n 980.0 1.0 1.0\n"
         "/dainf/\n h\n 1024\n"
         "/tcinf/\n h\n 0.01 0.0\n"
         "/niinf/\n h\n 0.5 0.25\n"
         "/flinf/\n h\n 1\n h\n 0.4 0.1 20.0\n"
         "/file_frag/\n h\n 1\n h\n               test.acc\n h\n               NS\n"
         "/lyinf/\n h\n" +
         layers + extra;
}

const std::string kThreeLayers =
    "  3\n No. thickl rho gmod hh\n"
    "  1  5.0  1.70  24480.0  0.05\n"
    "  2  10.0  1.80  87120.0  0.04\n"
    "  3  0.0  2.10  887250.0  0.02\n";

std::string eqlin(const std::string& control, const std::string& curves) {
  return "/motin/\n h\n 0.01\n/eqlin/\n h\n " + control + "\n h\n 1.0 9.81 9.81\n h\n" + curves;
}

/// Runs vem-yx-eql in `dir`; the console lines go to `out` and `err`.
int run_eql(const fs::path& dir, std::string& out, std::string& err,
            std::vector<std::string> extra = {}) {
  std::ostringstream out_stream;
  std::ostringstream err_stream;
  extra.insert(extra.begin(), dir.string());
  const int status = eql::run_program(extra, out_stream, err_stream);
  out = out_stream.str();
  err = err_stream.str();
  return status;
}

TEST(EqlProgram, OnlyLinearLayersGiveOneIterationAndTheRunFilesOfTheInput) {
  ScopedTempDir dir;
  write_file(dir.path() / "test.acc", record_text());
  write_file(dir.path() / "vem-yx.idt",
             input_text(kThreeLayers, eqlin("0.65 0.1 10", " 1\n h\n 2 1\n")));
  std::string out, err;
  ASSERT_EQ(run_eql(dir.path(), out, err), 0) << err;
  EXPECT_NE(out.find("converged after 1 iteration,"), std::string::npos) << out;

  std::ostringstream console;
  ASSERT_EQ(run::execute(dir.path(), console), 0);
  const fs::path folder = dir.path() / "vem-yx-eql";
  for (const char* name :
       {common::kEchoFileName, common::kSpectrumFileName, common::kResponseFileName})
    EXPECT_EQ(read_file(folder / name), read_file(dir.path() / name)) << name;
  EXPECT_EQ(read_file(folder / "test.acc"), read_file(dir.path() / "test.acc"));
  const std::string copy = read_file(folder / "vem-yx.idt");
  EXPECT_EQ(copy.find("/eqlin/"), std::string::npos);
  EXPECT_NE(copy.find("/motin/"), std::string::npos);
  EXPECT_NE(copy.find("  1  5  1.7  24480  0.05\n  2  10  1.8  87120  0.04\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(folder / "vem-yx-motion" / "summary.csv"));
  const std::string csv = read_file(folder / "iterations.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "iteration,layer,strain_eff_pct,g_ratio,damping_pct,gmod,change_pct,limited,sublayer,"
            "gmod_used,damping_used_pct,residual_pct");
  EXPECT_NE(csv.find("\n1,2,"), std::string::npos);
  // Linear: the properties it used, unchanged, no residual.
  EXPECT_NE(csv.find(",1,4,87120,0,0,1,87120,4,0\n"), std::string::npos) << csv;
}

// A ground beyond vem-yx (25 layers): no run files of vem-yx in the folder, said once, and
// everything else as for a small ground.
TEST(EqlProgram, AGroundBeyondVemYxHasNoRunFilesOfIt) {
  ScopedTempDir dir;
  write_file(dir.path() / "test.acc", record_text());
  std::string layers = "  25\n No. thickl rho gmod hh\n";
  for (int k = 1; k <= 24; ++k) layers += "  " + std::to_string(k) + "  1.0  1.80  87120.0  0.04\n";
  layers += "  25  0.0  2.10  887250.0  0.02\n";
  write_file(dir.path() / "vem-yx.idt", input_text(layers, eqlin("0.65 0.1 10", " 1\n h\n 2 1\n")));
  std::string out, err;
  ASSERT_EQ(run_eql(dir.path(), out, err), 0) << err;
  const std::string line =
      "vem-yx-eql: the ground has 25 layers, vem-yx takes 20: no vem-yx run files (vem-yx.odt, "
      "Acci-yx.frd, Ampo-yx.frd) in vem-yx-eql/\n";
  const std::size_t at = out.find(line);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(line, at + 1), std::string::npos) << out;
  const fs::path folder = dir.path() / "vem-yx-eql";
  for (const char* name :
       {common::kEchoFileName, common::kSpectrumFileName, common::kResponseFileName})
    EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const char* name : {"vem-yx.idt", "test.acc", "iterations.csv", "curves.csv",
                           "vem-yx-motion/summary.csv", "vem-yx-motion/profile.csv"})
    EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_NE(read_file(folder / "iterations.csv").find("\n1,24,"), std::string::npos);
  // The options of where the motion is given are checked against this ground.
  EXPECT_EQ(run_eql(dir.path(), out, err, {"--input-layer", "26"}), common::kExitUsage);
  EXPECT_NE(err.find("--input-layer 26: the ground of "), std::string::npos) << err;
}

// /split/ at fmax 15 Hz, frac 0.2 splits both soil layers of kThreeLayers (Vs 120 and 220 m/s)
// into 4 sublayers: 9 computational layers.
const std::string kSplit = "/split/\n fmax frac\n 15.0 0.2\n";

// Every sublayer iterates on its own strain with its layer's curve; the copy is the
// computational ground itself, which the final motions used.
TEST(EqlProgram, SublayersIterateOnTheirOwnStrainsAndTheCopyHoldsThem) {
  ScopedTempDir dir;
  write_file(dir.path() / "test.acc", record_text());
  const std::string curves = " 2\n h\n 1 2 0 1 0.5 1 10\n 2 2 20 1 0.5 1 10\n";
  write_file(dir.path() / "vem-yx.idt",
             input_text(kThreeLayers, kSplit + eqlin("0.65 1 50", curves)));
  std::string out, err;
  ASSERT_EQ(run_eql(dir.path(), out, err, {"--acc-unit", "0.02"}), 0) << err;
  const fs::path folder = dir.path() / "vem-yx-eql";
  const std::vector<std::vector<double>> rows =
      common::read_csv_numbers(folder / "iterations.csv", common::kIterationsHeader);
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows.size() % 8, 0u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], static_cast<double>(i / 8 + 1));
    EXPECT_EQ(rows[i][1], static_cast<double>(i % 8 / 4 + 1)) << i;  // the input's layer
    EXPECT_EQ(rows[i][8], static_cast<double>(i % 4 + 1)) << i;      // its sublayer
  }
  // The sublayers of one layer reach strains of their own, and so moduli of their own.
  const std::span<const std::vector<double>> last(rows.end() - 8, rows.end());
  for (std::size_t j = 0; j < 8; ++j)
    for (std::size_t k = j + 1; k < 8 && rows[j][1] == rows[k][1]; ++k) {
      EXPECT_NE(last[j][2], last[k][2]) << j << " " << k;
      EXPECT_NE(last[j][5], last[k][5]) << j << " " << k;
    }

  // The copy: 9 layer lines with the last iteration's moduli, no /split/; vem-yx runs it.
  const std::string copy = read_file(folder / "vem-yx.idt");
  EXPECT_EQ(copy.find("/split/"), std::string::npos);
  EXPECT_NE(copy.find("/lyinf/\n h\n  9\n No. thickl rho gmod hh\n  1  1.25  1.7  "),
            std::string::npos)
      << copy;
  EXPECT_NE(copy.find("\n  9  0  2.1  887250  0.02\n"), std::string::npos) << copy;
  const eql::InputLayout layout = eql::read_input_layout(copy, run::InputSections(copy));
  ASSERT_EQ(layout.gmod.size(), 9u);
  for (std::size_t j = 0; j < 8; ++j) EXPECT_EQ(layout.gmod[j], last[j][5]) << j;
  EXPECT_TRUE(fs::exists(folder / common::kEchoFileName));
  // The final motions name the input's layers and sublayers.
  const std::string profile = read_file(folder / "vem-yx-motion" / "profile.csv");
  EXPECT_NE(profile.find("\n2,5,"), std::string::npos) << profile;
  // τ/σ'v from the input's unit weights, though the copy has no /eqlin/: the first row ends in
  // a number.
  const std::size_t row = profile.find('\n') + 1;
  EXPECT_NE(profile[profile.find('\n', row) - 1], ',') << profile;

  // Split finer, the copy's 24 layers are beyond vem-yx, though the input's 3 are not.
  write_file(dir.path() / "vem-yx.idt",
             input_text(kThreeLayers, "/split/\n h\n 50 0.2\n" + eqlin("0.65 1 50", curves)));
  ASSERT_EQ(run_eql(dir.path(), out, err, {"--acc-unit", "0.02"}), 0) << err;
  const std::string line =
      "vem-yx-eql: the ground has 24 layers, vem-yx takes 20: no vem-yx run files";
  ASSERT_NE(out.find(line), std::string::npos) << out;
  EXPECT_EQ(out.find(line, out.find(line) + 1), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(folder / common::kEchoFileName));
  EXPECT_TRUE(fs::exists(folder / "vem-yx-motion" / "summary.csv"));
}

// Where the record is given and the complex modulus reach the strains: on linear layers the
// first iteration's strains are those vem-yx-motion computes on the input's ground with the same
// choice, sublayer by sublayer; and the final motions are given the same choice.
TEST(EqlProgram, TheInputLocationAndTheComplexModulusReachTheStrains) {
  ScopedTempDir dir;
  write_file(dir.path() / "test.acc", record_text());
  write_file(dir.path() / "vem-yx.idt",
             input_text(kThreeLayers, kSplit + eqlin("0.5 0.5 30", " 1\n h\n 2 1\n")));
  const std::vector<std::string> choice = {"--input-layer",     "2",     "--input-type", "within",
                                           "--complex-modulus", "kramer"};
  std::string out, err;
  const auto first_strains = [&](const std::vector<std::string>& args) {
    EXPECT_EQ(run_eql(dir.path(), out, err, args), 0) << err;
    std::vector<double> strains;
    for (const std::vector<double>& row : common::read_csv_numbers(
             dir.path() / "vem-yx-eql" / "iterations.csv", common::kIterationsHeader))
      if (row[0] == 1.0) strains.push_back(row[2] / 50.0);  // ratio 0.5, in percent
    return strains;
  };
  const std::vector<double> plain = first_strains({});
  const std::vector<double> chosen = first_strains(choice);
  motion::MotionOptions options;
  options.input_layer = 2;
  options.input_type = common::InputType::kWithin;
  options.complex_modulus = common::ComplexModulus::kKramer;
  const motion::Motions motions = motion::analyse(run::load_run(dir.path()), options);
  const std::vector<double>& expected = motions.ground.peak_strain_mid;
  ASSERT_EQ(chosen.size(), 8u);
  ASSERT_EQ(expected.size(), 8u);
  for (std::size_t j = 0; j < 8; ++j) {
    // Within the padding's promise: vem-yx-motion chooses its length on its own peaks.
    EXPECT_NEAR(chosen[j], expected[j], 1e-5 * expected[j]) << j;
    EXPECT_GT(std::abs(chosen[j] - plain[j]), 1e-3 * plain[j]) << j;
  }
  const std::string summary = read_file(dir.path() / "vem-yx-eql/vem-yx-motion/summary.csv");
  EXPECT_NE(summary.find("\ncomplex_modulus,kramer\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("\ninput_layer,2\n"), std::string::npos) << summary;

  // Masing damping far beyond 50 % on a very small reference strain: dormieux's form cannot take
  // it, which is refused, not left to a strain that is not finite.
  write_file(dir.path() / "vem-yx.idt",
             input_text(kThreeLayers, eqlin("0.65 0.5 30", " 1\n h\n 1 7 0.0001 1 1 0\n")));
  EXPECT_EQ(run_eql(dir.path(), out, err, {"--complex-modulus", "dormieux"}),
            common::kExitBadInput);
  EXPECT_NE(err.find("the damping of layer 1 in iteration 2, "), std::string::npos) << err;
  EXPECT_NE(err.find(" %, is above 50 %, which the dormieux complex modulus"), std::string::npos)
      << err;
}

TEST(EqlProgram, NotConvergedWithinMaxitStillWritesEveryFile) {
  ScopedTempDir dir;
  write_file(dir.path() / "test.acc", record_text());
  write_file(dir.path() / "vem-yx.idt", input_text(kThreeLayers, eqlin("0.65 1e-6 1",
                                                                       " 2\n h\n 1 2 0 1 0.5 1 10\n"
                                                                       " 2 2 20 1 0.5 1 10\n")));
  std::string out, err;
  EXPECT_EQ(run_eql(dir.path(), out, err, {"--acc-unit", "0.02"}), common::kExitNotConverged);
  EXPECT_NE(out.find("NOT converged after 1 iteration,"), std::string::npos) << out;
  EXPECT_NE(err.find("not converged within maxit = 1"), std::string::npos) << err;
  const fs::path folder = dir.path() / "vem-yx-eql";
  for (const char* name : {"vem-yx.idt", "vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd",
                           "iterations.csv", "test.acc", "vem-yx-motion/profile.csv"})
    EXPECT_TRUE(fs::exists(folder / name)) << name;
  // The motions of the ground found take the unit the iteration took, not that of /motin/.
  EXPECT_NE(read_file(folder / "vem-yx-motion/summary.csv").find("\nacc_unit,0.02\n"),
            std::string::npos);
  // Running vem-yx-eql again in the folder finds no /eqlin/ there: nothing reduced twice.
  EXPECT_EQ(run_eql(folder, out, err), 2);
  EXPECT_NE(err.find(" / There is no /eqlin/ section in IDT-file /"), std::string::npos) << err;
}

TEST(EqlProgram, AStrainBeyondTheLimitEndsTheRunWithEveryFileWritten) {
  ScopedTempDir dir;
  write_file(dir.path() / "test.acc", record_text());
  // Layer 1 linear (its strain counts too), layer 2 on a published table.
  write_file(dir.path() / "vem-yx.idt",
             input_text(kThreeLayers, eqlin("0.65 0.01 10",
                                            " 2\n h\n 1 1\n"
                                            " 2 4 seed-idriss-sand-mean\n")));
  std::string out, err;
  ASSERT_EQ(run_eql(dir.path(), out, err, {"--acc-unit", "0.02"}), common::kExitDone) << err;
  const fs::path folder = dir.path() / "vem-yx-eql";
  const std::string free_run = read_file(folder / "iterations.csv");
  ASSERT_NE(free_run.find("\n2,2,"), std::string::npos) << free_run;
  // A limit above every strain changes nothing.
  ASSERT_EQ(run_eql(dir.path(), out, err, {"--acc-unit", "0.02", "--strain-limit", "50"}),
            common::kExitDone)
      << err;
  EXPECT_EQ(read_file(folder / "iterations.csv"), free_run);

  // Between the two layers' first strains: the first iteration is the last, and the layer
  // above the limit is named (the other never is).
  const auto first_strain = [&](const char* layer) {
    const std::size_t at = free_run.find(std::string("\n1,") + layer + ",") + 5;
    return std::stod(free_run.substr(at, free_run.find(',', at) - at));
  };
  const double strain1 = first_strain("1");
  const double strain2 = first_strain("2");
  ASSERT_NE(strain1, strain2);
  const std::string limit = std::to_string(0.5 * (strain1 + strain2));
  const std::string named = strain1 > strain2 ? "layer 1, " : "layer 2, ";
  fs::remove(folder / "iterations.csv");
  EXPECT_EQ(run_eql(dir.path(), out, err, {"--acc-unit", "0.02", "--strain-limit", limit}),
            common::kExitNotConverged);
  EXPECT_NE(out.find("NOT converged after 1 iteration,"), std::string::npos) << out;
  EXPECT_NE(err.find("the effective strain of " + named), std::string::npos) << err;
  EXPECT_NE(err.find(" % in iteration 1, exceeds --strain-limit "), std::string::npos) << err;
  for (const char* name : {"vem-yx.idt", "vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd",
                           "iterations.csv", "curves.csv", "test.acc", "vem-yx-motion/profile.csv"})
    EXPECT_TRUE(fs::exists(folder / name)) << name;
  const std::string stopped = read_file(folder / "iterations.csv");
  EXPECT_EQ(stopped.find("\n2,"), std::string::npos) << stopped;
  EXPECT_EQ(stopped, free_run.substr(0, stopped.size()));

  for (const char* bad : {"0", "-1", "x", "inf"}) {
    EXPECT_EQ(run_eql(dir.path(), out, err, {"--strain-limit", bad}), common::kExitUsage) << bad;
    EXPECT_NE(err.find("--strain-limit: takes a strain in percent above 0"), std::string::npos)
        << err;
  }
}

TEST(EqlProgram, TheNewModelsRunToConvergence) {
  ScopedTempDir dir;
  write_file(dir.path() / "test.acc", record_text());
  struct Case {
    const char* curves;
    double damping_floor;  // the smallest damping [%] a layer may take
  };
  const Case cases[] = {{" 2\n h\n 1 5 8 6 0.5 10\n 2 6 25 1.1\n", 0.2},
                        {" 2\n h\n 1 7 0.04 1 0.9 0.8\n 2 4 vucetic-dobry-pi30\n", 0.8}};
  for (const Case& c : cases) {
    write_file(dir.path() / "vem-yx.idt", input_text(kThreeLayers, eqlin("0.65 0.5 30", c.curves)));
    std::string out, err;
    ASSERT_EQ(run_eql(dir.path(), out, err, {"--acc-unit", "0.02"}), 0) << c.curves << err;
    const std::vector<std::vector<double>> rows = common::read_csv_numbers(
        dir.path() / "vem-yx-eql" / "iterations.csv", common::kIterationsHeader);
    ASSERT_GE(rows.size(), 4u);
    for (const std::vector<double>& row : rows) {
      EXPECT_GT(row[3], 0.0) << c.curves;
      EXPECT_LT(row[3], 1.0) << c.curves;
      EXPECT_GT(row[4], c.damping_floor) << c.curves;
      // Masing damping stays below 2/π (63.7 %), with Dmin; it overestimates large strains.
      EXPECT_LT(row[4], 65.0) << c.curves;
    }
  }
}

// The example: Anderson mixing by default, substitution on request, to the same ground within
// tol; a method it does not know is a wrong command line.
TEST(EqlProgram, TheMethodOfTheIteration) {
  ScopedTempDir dir;
  for (const char* name : {"vem-yx.idt", "synthetic.acc"})
    fs::copy_file(fs::path(VEMYX_EXAMPLES) / "site-a-eql" / name, dir.path() / name);
  const auto last_block = [&] {
    const std::vector<std::vector<double>> rows = common::read_csv_numbers(
        dir.path() / "vem-yx-eql" / "iterations.csv", common::kIterationsHeader);
    std::vector<std::vector<double>> block;
    for (const std::vector<double>& row : rows)
      if (row[0] == rows.back()[0]) block.push_back(row);
    return block;
  };
  std::string out, err;
  ASSERT_EQ(run_eql(dir.path(), out, err, {"--method", "substitution"}), 0) << err;
  EXPECT_NE(out.find("converged after 7 iterations, last change 0.9103 %"), std::string::npos)
      << out;
  const std::vector<std::vector<double>> substitution = last_block();
  ASSERT_EQ(run_eql(dir.path(), out, err), 0) << err;
  EXPECT_NE(out.find("converged after 5 iterations,"), std::string::npos) << out;
  const std::vector<std::vector<double>> anderson = last_block();
  ASSERT_EQ(anderson.size(), 4u);
  for (std::size_t j = 0; j < 4; ++j) {
    // Both within 1 % of the fixed point, so within 2 % of each other: G/Gmax and damping.
    EXPECT_NEAR(anderson[j][3], substitution[j][3], 0.02 * substitution[j][3]) << j;
    EXPECT_NEAR(anderson[j][4], substitution[j][4], 0.02 * substitution[j][4]) << j;
    EXPECT_LE(anderson[j][11], 1.0) << j;  // residual_pct
    EXPECT_EQ(anderson[j][8], 1.0) << j;   // sublayer
  }
  EXPECT_EQ(run_eql(dir.path(), out, err, {"--method", "newton"}), common::kExitUsage);
  EXPECT_NE(err.find("--method: newton not in {anderson,substitution}"), std::string::npos) << err;
}

TEST(EqlProgram, RefusesWhatItCannotUse) {
  ScopedTempDir dir;
  write_file(dir.path() / "test.acc", record_text());
  const std::string curves = " 1\n h\n 1 2 0 1 0.5 1 10\n";
  std::string without_record = input_text(kThreeLayers, eqlin("0.65 1 10", curves));
  without_record.replace(without_record.find("/file_frag/\n h\n 1"), 17, "/file_frag/\n h\n 0");
  struct Case {
    std::string input;
    std::vector<std::string> args;
    int status;
    const char* text;
  };
  const Case cases[] = {
      {input_text(kThreeLayers, ""), {}, 2, " / There is no /eqlin/ section in IDT-file /\n9999"},
      {input_text(kThreeLayers, "/eqlin/\n h\n 0.65 1 10\n h\n 1.0 9.81 9.81\n h\n" + curves),
       {},
       2,
       " / The strains need the record's unit"},
      {input_text(kThreeLayers, eqlin("0.65 1 10", " 1\n h\n 3 2 0 1 0.5 1 10\n")),
       {},
       2,
       " / Layer 3 of curve line 1 of /eqlin/ is the half-space, which stays linear"},
      {without_record, {}, 3, "names no record (ifrag = 0)"},
      {input_text(kThreeLayers, eqlin("0.65 1 10", curves)),
       {"--acc-unit", "x"},
       64,
       "--acc-unit: takes a number within [1e-12, 1e6], not \"x\"; see vem-yx-eql --help"},
      {input_text(kThreeLayers, eqlin("0.65 1 10", curves)),
       {"--acc-unit=inf"},
       64,
       "takes a number within [1e-12, 1e6], not \"inf\""},
      {input_text(kThreeLayers, eqlin("0.65 1 10", curves)), {"--what"}, 64, "--what"},
      {input_text(kThreeLayers, eqlin("0.65 1 10", curves)), {"again"}, 64, "again"},
  };
  for (const Case& c : cases) {
    write_file(dir.path() / "vem-yx.idt", c.input);
    std::string out, err;
    EXPECT_EQ(run_eql(dir.path(), out, err, c.args), c.status) << err;
    EXPECT_NE(err.find(c.text), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir.path() / "vem-yx-eql"));
  }
  std::string out, err;
  EXPECT_EQ(run_eql(dir.path() / "none", out, err), common::kExitBadInput);
  EXPECT_NE(err.find("there is no vem-yx.idt in "), std::string::npos) << err;
}

// A ground whose strains cannot be computed, and values no soil or unit can mean: each stops the
// program before anything is written, its message naming the item, never "converged" on strains
// of 0.
TEST(EqlProgram, RefusesNonFiniteStrainsAndAbsurdValues) {
  ScopedTempDir dir;
  write_file(dir.path() / "test.acc", record_text());
  const std::string darendeli = " 1\n h\n 1 2 0 1 0.5 1 10\n";
  const auto tabulated = [](const std::string& points) {
    return " 1\n h\n 1 3 1\n/eqtab/\n h\n 1\n h\n 2\n" + points;
  };
  const auto with_control = [&](const std::string& second_line, const std::string& curves) {
    return "/motin/\n h\n 0.01\n/eqlin/\n h\n 0.65 1 10\n h\n " + second_line + "\n h\n" + curves;
  };
  std::string soft = kThreeLayers;
  soft.replace(soft.find("24480.0"), 7, "0.01");
  struct Case {
    std::string input;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      // G/Gmax of 1e-10 leaves the layer a Vs of 0.001 m/s from the second iteration on.
      {input_text(kThreeLayers, eqlin("0.65 1 10", tabulated(" 0.0001 1e-10 1\n 10 1e-10 5\n"))),
       {},
       2,
       {"the peak strain at the middle of layer 1 in iteration 2 is not finite",
        "its Vs is far below any soil's", "G/Gmax of its curve"}},
      {input_text(soft, eqlin("0.65 1 10", " 0\n h\n")),
       {},
       2,
       {"in iteration 1 is not finite", "gmod is in kN/m2 with rho in t/m3: 0.01 makes Vs"}},
      {input_text(kThreeLayers, eqlin("0.65 1 10", tabulated(" 0.0001 1 5\n 1 0.5 500\n"))),
       {},
       2,
       {" / damping of point 2 of table 1 of /eqtab/ is outside [0, 100) % in IDT-file /"}},
      {input_text(kThreeLayers, eqlin("0.65 1 1001", darendeli)),
       {},
       2,
       {" / maxit = 1001 of /eqlin/ is above 1000 in IDT-file /"}},
      {input_text(kThreeLayers, eqlin("0.65 1 1000000000", darendeli)),
       {},
       2,
       {"maxit = 1000000000 of /eqlin/ is above 1000"}},
      {input_text(kThreeLayers, eqlin("0.65 1 10", " 1\n h\n 1 2 0 1 1e308 1 10\n")),
       {},
       2,
       {" / K0 of curve line 1 of /eqlin/ is above 1000 in IDT-file /"}},
      {input_text(kThreeLayers, with_control("1.0 9.81 1e308", darendeli)),
       {},
       2,
       {"Mean effective stress at the middle of layer 1 of curve line 1 of /eqlin/ is not "
        "finite"}},
      {input_text(kThreeLayers, eqlin("0.65 1 10", darendeli)),
       {"--acc-unit", "1e308"},
       64,
       {"--acc-unit: takes a number within [1e-12, 1e6]"}},
      {input_text(kThreeLayers,
                  "/motin/\n h\n 1e308\n/eqlin/\n h\n 0.65 1 10\n h\n 1.0 9.81 "
                  "9.81\n h\n" +
                      darendeli),
       {},
       2,
       {"accunit of /motin/ is not within [1e-12, 1e6]"}},
  };
  for (const Case& c : cases) {
    write_file(dir.path() / "vem-yx.idt", c.input);
    std::string out, err;
    EXPECT_EQ(run_eql(dir.path(), out, err, c.args), c.status) << err;
    for (const std::string& text : c.texts)
      EXPECT_NE(err.find(text), std::string::npos) << text << "\n" << err;
    EXPECT_EQ(out.find("converged"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir.path() / "vem-yx-eql"));
  }
}

TEST(EqlProgram, HelpAndVersionReadAndWriteNothing) {
  std::ostringstream out, err;
  EXPECT_EQ(eql::run_program({"--help", "no-such-folder"}, out, err), common::kExitDone);
  EXPECT_TRUE(out.str().ends_with("Full description: docs/vem-yx-eql.md in the vem-yx sources.\n"))
      << out.str();
  EXPECT_NE(out.str().find("--acc-unit F"), std::string::npos) << out.str();
  std::ostringstream version;
  EXPECT_EQ(eql::run_program({"--version"}, version, err), common::kExitDone);
  EXPECT_TRUE(version.str().starts_with("vem-yx-eql ")) << version.str();
  EXPECT_EQ(err.str(), "");
}

/// One soil layer over the half-space, read as the program reads it.
struct OneLayerGround {
  std::vector<common::Layer> layers = {{20.0, 1.8, 72000.0, std::sqrt(72000.0 / 1.8), 0.05},
                                       {0.0, 2.2, 1408000.0, std::sqrt(1408000.0 / 2.2), 0.02}};
  std::vector<double> input;
  OneLayerGround() {
    common::Settings settings;
    settings.time_step = 0.01;
    settings.bandwidth = 0.4;
    settings.low_cut = 0.1;
    settings.high_cut = 20.0;
    settings.ifinp = 0;
    std::istringstream record(record_text());
    std::string line;
    std::getline(record, line);
    std::getline(record, line);
    double value = 0.0;
    while (record >> value) input.push_back(value);
    input.resize(1024, 0.0);
    input = run::analysed_record(settings, input);
  }
  /// Peak strain [%] at mid-layer with the layer's modulus gmax·g_ratio and damping `hh`.
  double peak_strain(double g_ratio, double hh, double acc_unit) const {
    std::vector<common::Layer> model = layers;
    model[0].modulus = 72000.0 * g_ratio;
    model[0].velocity = std::sqrt(model[0].modulus / 1.8);
    model[0].damping_ratio = hh;
    return 100.0 * motion::ground_motions(input, 0.01, model, acc_unit).peak_strain_mid[0];
  }
};

TEST(EquivalentLinear, UniformLayerConvergesToTheFixedPointOfADirectSearch) {
  const OneLayerGround ground;
  eql::LayerCurve curve;
  curve.model = eql::CurveModel::kTable;
  // Damping constant: the fixed point is one equation in G/Gmax alone.
  curve.table = {{1e-4, 1e-3, 1e-2, 1e-1, 1.0}, {1.0, 0.9, 0.6, 0.25, 0.08}, {5, 5, 5, 5, 5}};
  const double acc_unit = 0.01;
  const double ratio = 0.65;
  // g = G/Gmax(ratio·peak(g)): the left side rises, the right side falls with g; bisection.
  double low = 0.08;
  double high = 1.0;
  for (int step = 0; step < 50; ++step) {
    const double mid = 0.5 * (low + high);
    const double curve_g =
        eql::table_value(curve.table, ratio * ground.peak_strain(mid, 0.05, acc_unit)).g_ratio;
    (curve_g > mid ? low : high) = mid;
  }
  const double fixed_point = 0.5 * (low + high);
  ASSERT_GT(fixed_point, 0.1);
  ASSERT_LT(fixed_point, 0.95);

  const eql::IterationSettings settings{ratio, 1e-7, 200, 0.01, acc_unit};
  const std::vector<eql::LayerCurve> curves = {curve};
  const eql::IterationResult result = eql::iterate(ground.input, settings, ground.layers, curves);
  ASSERT_TRUE(result.converged);
  EXPECT_NEAR(result.steps.back().layers[0].g_ratio, fixed_point, 1e-7);
  EXPECT_NEAR(result.properties[0].gmod, fixed_point * 72000.0, 1e-7 * 72000.0);
  EXPECT_EQ(result.properties[0].damping_ratio, 0.05);
}

/// The lowest peak and the largest value of |surface/outcrop| over 0.05..20 Hz.
struct Amplification {
  double f0 = 0.0;
  double peak = 0.0;
};
Amplification amplification(std::span<const common::Layer> layers) {
  const motion::GroundTransfer ground(layers);
  std::vector<std::complex<double>> top(2), strain(1);
  Amplification result;
  double before = 0.0;
  bool rising = true;
  for (int i = 1; i <= 4000; ++i) {
    const double f = 0.005 * i;
    ground.at(2 * common::kPi * f, top, strain);
    const double value = std::abs(top[0]);
    if (rising && value < before && result.f0 == 0.0) result.f0 = f - 0.005;
    rising = value >= before;
    before = value;
    result.peak = std::max(result.peak, value);
  }
  return result;
}

TEST(EquivalentLinear, StrongerInputSoftensAndDampsTheGroundMore) {
  const OneLayerGround ground;
  eql::LayerCurve curve;
  curve.model = eql::CurveModel::kDarendeli;
  const double stress = eql::mean_effective_stress(
      eql::vertical_effective_stress(std::vector<double>{20.0, 0.0}, std::vector<double>{1.8, 2.2},
                                     0, 0.0, 9.81, 9.81),
      0.5);
  curve.darendeli = eql::darendeli_curve({10.0, 1.0, 0.5, 1.0, 10.0}, stress / eql::kAtmosphereKpa);
  const std::vector<eql::LayerCurve> curves = {curve};
  // From the small-strain ground: Gmax and Darendeli's minimum damping.
  const std::vector<eql::LayerProperties> small_strain = {
      eql::small_strain_properties(curve, 72000.0, 0.05)};
  const Amplification small = amplification(eql::with_properties(ground.layers, small_strain));
  double f0 = small.f0;
  double peak = small.peak;
  for (const double scale : {0.5, 1.0, 2.0, 4.0}) {
    const eql::IterationSettings settings{0.65, 0.5, 30, 0.01, 0.01 * scale};
    const eql::IterationResult result = eql::iterate(ground.input, settings, ground.layers, curves);
    ASSERT_TRUE(result.converged) << scale;
    const Amplification now = amplification(eql::with_properties(ground.layers, result.properties));
    EXPECT_LT(now.f0, f0) << scale;
    EXPECT_LT(now.peak, peak) << scale;
    f0 = now.f0;
    peak = now.peak;
  }
  EXPECT_LT(f0, 0.8 * small.f0);
}

}  // namespace
