#include "motion/motion_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/text_input.h"
#include "motion/real_transform.h"
#include "run/record_file.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::write_file;

struct Outcome {
  int status;
  std::string out, err;
};

Outcome run_motion(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = motion::run_program(args, out, err);
  return {status, out.str(), err.str()};
}

/// Rows of a CSV file split at commas; the header line separately.
struct Csv {
  std::string header;
  std::vector<std::vector<std::string>> rows;
};

Csv read_csv(const fs::path& path) {
  Csv csv;
  std::istringstream text(read_file(path));
  std::getline(text, csv.header);
  for (std::string line; std::getline(text, line);) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream cells(line);
    while (std::getline(cells, field, ',')) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.push_back("");
    csv.rows.push_back(fields);
  }
  return csv;
}

double value(const std::string& text) {
  double v = 0;
  EXPECT_TRUE(common::parse_real(text, v)) << '"' << text << '"';
  return v;
}

/// The peak of the trigonometric interpolation of `a` and as many zeros, on a grid 32 times
/// finer than the samples.
double peak_between_samples(const std::vector<double>& a) {
  const std::size_t padded = 2 * a.size(), finer = 32;
  motion::RealTransform coarse(padded), fine(padded * finer);
  std::vector<std::complex<double>> spectrum(coarse.bins());
  coarse.forward(a, spectrum);
  for (auto& x : spectrum) x *= static_cast<double>(finer);
  spectrum.back() *= 0.5;  // the Nyquist cosine, a bin of its own on the finer grid
  std::vector<double> u(padded * finer);
  fine.inverse(spectrum, u);
  double peak = 0;
  for (const double v : u) peak = std::max(peak, std::abs(v));
  return peak;
}

void copy_example(const fs::path& dir) {
  fs::copy(fs::path(VEMYX_EXAMPLES) / "site-a", dir, fs::copy_options::recursive);
}

TEST(MotionProgram, ExampleFilesParseAndAgree) {
  testing_util::ScopedTempDir dir;
  copy_example(dir.path());
  const Outcome outcome = run_motion({dir.path().string()});
  ASSERT_EQ(outcome.status, common::kExitDone) << outcome.err;
  const fs::path folder = dir.path() / common::kMotionFolder;

  // The motions read back as records, N values each.
  std::ostringstream messages;
  const std::vector<double> input =
      run::read_record_file(folder / "input.acc", "NS   ", 8192, messages);
  const std::vector<double> surface =
      run::read_record_file(folder / "surface.acc", "NS   ", 8192, messages);
  ASSERT_EQ(input.size(), 4096u);  // 4000 values padded to N = 4096
  ASSERT_EQ(surface.size(), 4096u);
  double pga_input = 0, pga_surface = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    pga_input = std::max(pga_input, std::abs(input[i]));
    pga_surface = std::max(pga_surface, std::abs(surface[i]));
  }

  const Csv spectra = read_csv(folder / "spectra.csv");
  EXPECT_EQ(spectra.header, "period_s,damping,psa_input,psa_surface,ratio");
  ASSERT_EQ(spectra.rows.size(), 100u);
  EXPECT_EQ(value(spectra.rows.front()[0]), 0.01);
  EXPECT_EQ(value(spectra.rows.back()[0]), 10.0);
  for (std::size_t i = 0; i < spectra.rows.size(); ++i) {
    ASSERT_EQ(spectra.rows[i].size(), 5u);
    EXPECT_EQ(value(spectra.rows[i][1]), 0.05);
    if (i > 0) {
      EXPECT_GT(value(spectra.rows[i][0]), value(spectra.rows[i - 1][0]));
    }
    EXPECT_NEAR(value(spectra.rows[i][4]), value(spectra.rows[i][3]) / value(spectra.rows[i][2]),
                1e-8);
  }
  // At 0.01 s the oscillator follows the ground: PSA within 1 % of the peak acceleration
  // between the samples (the motion's band-limited interpolation: with content up to 20 Hz
  // at 100 samples a second it peaks up to 3.5 % above the largest sample).
  EXPECT_NEAR(value(spectra.rows[0][2]) / peak_between_samples(input), 1.0, 0.01);
  EXPECT_NEAR(value(spectra.rows[0][3]) / peak_between_samples(surface), 1.0, 0.01);
  EXPECT_GE(value(spectra.rows[0][2]), pga_input);

  const Csv profile = read_csv(folder / "profile.csv");
  EXPECT_EQ(profile.header,
            "layer,depth_top,depth_mid,pga_top,max_strain_mid,max_stress_mid,sublayer,"
            "max_rel_disp_top,max_rel_vel_top,max_stress_ratio_mid");
  ASSERT_EQ(profile.rows.size(), 5u);
  const double depth_top[] = {0, 4, 10, 18, 30}, depth_mid[] = {2, 7, 14, 24};
  for (std::size_t k = 0; k < 5; ++k) {
    ASSERT_EQ(profile.rows[k].size(), 10u);
    EXPECT_EQ(profile.rows[k][0], std::to_string(k + 1));
    EXPECT_EQ(profile.rows[k][6], "1");  // no /split/: every layer is its one sublayer
    // Relative to the top of the half-space, where the input is given: zero there only.
    EXPECT_EQ(value(profile.rows[k][7]) > 0.0, k < 4) << k;
    EXPECT_EQ(value(profile.rows[k][8]) > 0.0, k < 4) << k;
    EXPECT_EQ(profile.rows[k][9], "");  // the example gives no unit weights
    EXPECT_EQ(value(profile.rows[k][1]), depth_top[k]);
    if (k < 4) {
      EXPECT_EQ(value(profile.rows[k][2]), depth_mid[k]);
      EXPECT_GT(value(profile.rows[k][4]), 0.0);  // the example's /motin/ gives the unit
      EXPECT_GT(value(profile.rows[k][5]), 0.0);
    } else {
      EXPECT_EQ(profile.rows[k][2], "");
      EXPECT_EQ(profile.rows[k][4], "");
      EXPECT_EQ(profile.rows[k][5], "");
    }
  }
  EXPECT_NEAR(value(profile.rows[0][3]), pga_surface, 1e-7 * pga_surface);

  std::map<std::string, double> summary;
  const Csv summary_csv = read_csv(folder / "summary.csv");
  EXPECT_EQ(summary_csv.header, "quantity,value");
  std::map<std::string, std::string> texts;
  for (const auto& row : summary_csv.rows) {
    if (row[0] == "complex_modulus" || row[0] == "input_type")
      texts[row[0]] = row[1];
    else
      summary[row[0]] = value(row[1]);
  }
  EXPECT_EQ(texts["complex_modulus"], "seed");
  EXPECT_EQ(texts["input_type"], "outcrop");
  EXPECT_EQ(summary["input_layer"], 5.0);
  // The padding doubled from 2N until two lengths agreed: a power of two, at least 4N.
  EXPECT_GE(summary["n_padded"], 4.0 * summary["n_points"]);
  EXPECT_NEAR(summary["pga_input"], pga_input, 1e-7 * pga_input);
  EXPECT_NEAR(summary["pga_surface"], pga_surface, 1e-7 * pga_surface);
  EXPECT_NEAR(summary["pga_ratio"], pga_surface / pga_input, 1e-7);
  for (const char* name : {"period_max_psa_surface", "max_psa_ratio", "period_max_psa_ratio"})
    EXPECT_TRUE(summary.count(name)) << name;
  EXPECT_GT(summary["max_psa_ratio"], 1.0);

  // One console line per file written.
  std::istringstream lines(outcome.out);
  int count = 0;
  for (std::string line; std::getline(lines, line);) ++count;
  EXPECT_EQ(count, 5) << outcome.out;
}

TEST(MotionProgram, InputMotionIsARecordForVemYx) {
  testing_util::ScopedTempDir dir;
  copy_example(dir.path());
  ASSERT_EQ(run_motion({dir.path().string()}).status, common::kExitDone);
  // A second run on the input motion, with ifinp 0: it passes the motion through the filter
  // once more, and ends normally.
  std::string input = read_file(dir.path() / "vem-yx.idt");
  const auto at = input.find("synthetic.acc");
  ASSERT_NE(at, std::string::npos);
  input.replace(at, 13, "vem-yx-motion/input.acc");
  testing_util::ScopedTempDir second;
  write_file(second.path() / "vem-yx.idt", input);
  fs::create_directory(second.path() / common::kMotionFolder);
  fs::copy_file(dir.path() / common::kMotionFolder / "input.acc",
                second.path() / common::kMotionFolder / "input.acc");
  std::ostringstream console;
  EXPECT_EQ(run::execute(second.path(), console), 0) << console.str();
  EXPECT_EQ(console.str(), "7777\n");
}

TEST(MotionProgram, RefusalsAndTheirStatuses) {
  testing_util::ScopedTempDir dir;
  copy_example(dir.path());
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // part of the error text
  };
  const std::string here = dir.path().string();
  const Case cases[] = {
      {{here, "--damping", "0.05,x"}, common::kExitUsage, "--damping takes fractions"},
      {{here, "--damping", "1.5"}, common::kExitUsage, "--damping takes fractions"},
      {{here, "--acc-unit", "-1"}, common::kExitUsage, "--acc-unit"},
      {{here, "--bogus"}, common::kExitUsage, "see vem-yx-motion --help"},
      {{here, "--threads", "3"}, common::kExitUsage, "--threads"},
      {{here, "--periods", here + "/missing.txt"}, common::kExitBadInput, "does not exist"},
      {{(dir.path() / "nowhere").string()}, common::kExitBadInput, "there is no vem-yx.idt"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run_motion(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args.back();
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(run_motion({"--help"}).status, common::kExitDone);
  EXPECT_NE(run_motion({"--help"}).out.find("spectra.csv"), std::string::npos);
  EXPECT_NE(run_motion({"--help"}).out.find("Full description: docs/vem-yx-motion.md"),
            std::string::npos);
  const Outcome version = run_motion({"--version"});
  EXPECT_EQ(version.status, common::kExitDone);
  EXPECT_TRUE(version.out.starts_with("vem-yx-motion ")) << version.out;

  // No record: the status of "no record data"; a record file that is missing: the same, with
  // vem-yx's message.
  std::string input = read_file(dir.path() / "vem-yx.idt");
  const auto ifrag = input.find("ifrag\n  1");
  ASSERT_NE(ifrag, std::string::npos);
  std::string without = input;
  without.replace(ifrag, 9, "ifrag\n  0");
  write_file(dir.path() / "vem-yx.idt", without);
  Outcome outcome = run_motion({here});
  EXPECT_EQ(outcome.status, common::kExitNoData);
  EXPECT_NE(outcome.err.find("names no record"), std::string::npos) << outcome.err;
  write_file(dir.path() / "vem-yx.idt", input);
  fs::remove(dir.path() / "synthetic.acc");
  outcome = run_motion({here});
  EXPECT_EQ(outcome.status, common::kExitNoData);
  EXPECT_NE(outcome.err.find("** Record file cannot be opened: synthetic.acc **"),
            std::string::npos)
      << outcome.err;
}

TEST(MotionProgram, OptionsAndTheUnit) {
  testing_util::ScopedTempDir dir;
  copy_example(dir.path());
  // Without /motin/ and --acc-unit the strain and stress stay empty and the console says why.
  std::string input = read_file(dir.path() / "vem-yx.idt");
  const auto motin = input.find("/motin/");
  ASSERT_NE(motin, std::string::npos);
  write_file(dir.path() / "vem-yx.idt", input.substr(0, motin));
  write_file(dir.path() / "periods.txt", "1.0\n\n0.2\n  0.5  \n");
  const std::string here = dir.path().string();
  Outcome outcome =
      run_motion({here, "--periods", here + "/periods.txt", "--damping", "0.05,0.02"});
  ASSERT_EQ(outcome.status, common::kExitDone) << outcome.err;
  EXPECT_NE(outcome.out.find("--acc-unit"), std::string::npos);
  const fs::path folder = dir.path() / common::kMotionFolder;
  const Csv spectra = read_csv(folder / "spectra.csv");
  ASSERT_EQ(spectra.rows.size(), 6u);
  const char* expected[][2] = {{"0.2", "0.05"}, {"0.5", "0.05"}, {"1", "0.05"},
                               {"0.2", "0.02"}, {"0.5", "0.02"}, {"1", "0.02"}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(spectra.rows[i][0], expected[i][0]);
    EXPECT_EQ(spectra.rows[i][1], expected[i][1]);
  }
  Csv profile = read_csv(folder / "profile.csv");
  EXPECT_EQ(profile.rows[0][4], "");

  // The unit of the command line gives the strain; twice the unit, twice the strain.
  ASSERT_EQ(run_motion({here, "--acc-unit", "0.01"}).status, common::kExitDone);
  profile = read_csv(folder / "profile.csv");
  const double strain = value(profile.rows[0][4]);
  ASSERT_EQ(run_motion({here, "--acc-unit", "0.02"}).status, common::kExitDone);
  profile = read_csv(folder / "profile.csv");
  EXPECT_NEAR(value(profile.rows[0][4]) / strain, 2.0, 1e-9);
}

// Two runs at once, one of them on one thread of its own, the other on two: the same files.
TEST(MotionProgram, RunsOnSeveralThreadsAtOnce) {
  testing_util::ScopedTempDir first, second;
  copy_example(first.path());
  copy_example(second.path());
  Outcome outcomes[2];
  std::thread a([&] { outcomes[0] = run_motion({first.path().string()}); });
  std::thread b([&] { outcomes[1] = run_motion({second.path().string(), "--threads", "1"}); });
  a.join();
  b.join();
  EXPECT_EQ(outcomes[0].status, common::kExitDone) << outcomes[0].err;
  EXPECT_EQ(outcomes[1].status, common::kExitDone) << outcomes[1].err;
  for (const char* file : {"input.acc", "surface.acc", "spectra.csv", "profile.csv", "summary.csv"})
    EXPECT_EQ(read_file(first.path() / common::kMotionFolder / file),
              read_file(second.path() / common::kMotionFolder / file))
        << file;
}

// A write that fails as on a full disk (the fault library preloaded into the program) leaves
// the folder as it was, with no partial file, and ends with the status of a file fault.
TEST(MotionProgram, AFailedWriteLeavesTheFolderAsItWas) {
  testing_util::ScopedTempDir dir;
  copy_example(dir.path());
  const std::string here = dir.path().string();
  const fs::path folder = dir.path() / common::kMotionFolder;
  const auto contents = [&] {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = read_file(entry.path());
    return files;
  };
  struct Case {
    const char* file;  // the file whose writes fail
    bool earlier_run;  // the folder holds an earlier run's files (at another damping)
  };
  for (const Case c :
       {Case{"spectra.csv", false}, Case{"input.acc", true}, Case{"summary.csv", true}}) {
    fs::remove_all(folder);
    if (c.earlier_run) {
      ASSERT_EQ(run_motion({here, "--damping", "0.02"}).status, 0);
    }
    const auto before = c.earlier_run ? contents() : std::map<std::string, std::string>{};
    const std::string command =
        "cd '" + here + "' && LD_PRELOAD='" FAULT_SHIM "' FAULT_SHIM_ACTION=enospc " +
        "FAULT_SHIM_FILE=" + c.file +
        " FAULT_SHIM_AFTER=64 ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS} "
        "'" VEMYX_MOTION_BINARY "' > console.txt 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << c.file;
    EXPECT_EQ(WEXITSTATUS(raw), common::kExitFileFault) << c.file;
    const std::string console = read_file(dir.path() / "console.txt");
    EXPECT_NE(console.find(std::string("cannot write ") + common::kMotionFolder + "/" + c.file),
              std::string::npos)
        << console;
    EXPECT_EQ(contents(), before) << c.file;
  }
}

// A ground whose motions cannot be computed, and values that cannot be meant: each stops the
// program before anything is written, its message naming the item, never a success with NaN
// written as an empty field or a peak of 0.
TEST(MotionProgram, RefusesNonFiniteGroundsAndAbsurdValues) {
  testing_util::ScopedTempDir dir;
  copy_example(dir.path());
  const std::string here = dir.path().string();
  const std::string input = read_file(dir.path() / "vem-yx.idt");
  const auto replaced = [&](std::vector<std::pair<std::string, std::string>> changes) {
    std::string text = input;
    for (const auto& [from, to] : changes) {
      const auto at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
  };
  const std::string first_layer = "  1  4.0  1.70  24480.0  0.05";
  const std::string long_name(100, 'p');
  write_file(dir.path() / "tiny.txt", "0.5\n1e-100\n");
  write_file(dir.path() / "tinier.txt", "1e-160\n");
  write_file(dir.path() / "long.txt", "1e5\n");
  struct Case {
    std::string input;  // vem-yx.idt
    std::vector<std::string> options;
    int status;
    std::vector<std::string> messages;  // parts of the error text
  };
  const Case cases[] = {
      // gmod given in N/m2 or kN/m2 mixed up: Vs of 0.08 m/s.
      {replaced({{first_layer, "  1  4.0  1.70  0.01  0.05"}}),
       {},
       common::kExitBadInput,
       {"is not finite", "layer 1 (", "gmod is in kN/m2 with rho in t/m3: 0.01 makes Vs = 0.0767"}},
      // 200 m at 100 m/s with 25 % damping, sampled at 0.001 s: a wave at 500 Hz dies by e^1366.
      {replaced({{"  0.01  0.0", "  0.001  0.0"},
                 {"  0.4  0.1  20.0", "  4.0  0.1  20.0"},
                 {first_layer, "  1  200.0  1.70  17000.0  0.25"}}),
       {},
       common::kExitBadInput,
       {"is not finite", "layer 1 (200 thick, Vs = 100", "split it into thinner layers"}},
      {input, {"--acc-unit", "nan"}, common::kExitUsage, {"--acc-unit", "within [1e-12, 1e6]"}},
      {input, {"--acc-unit", "1e308"}, common::kExitUsage, {"--acc-unit", "not \"1e308\""}},
      {replaced({{"  0.01\n", "  1e308\n"}}),
       {},
       common::kExitBadInput,
       {"accunit of /motin/ is not within [1e-12, 1e6]"}},
      {input,
       {"--periods", here + "/tiny.txt"},
       common::kExitBadInput,
       {"line 2 of the periods file", "1e-100 s is outside [1e-4 s, 1e4 s]"}},
      {input, {"--periods", here + "/tinier.txt"}, common::kExitBadInput, {"outside [1e-4 s"}},
      {input, {"--periods", here + "/long.txt"}, common::kExitBadInput, {"outside [1e-4 s"}},
      {input,
       {"--damping", long_name},
       common::kExitUsage,
       {"not \"" + std::string(40, 'p') + "...\""}},
  };
  for (const Case& c : cases) {
    write_file(dir.path() / "vem-yx.idt", c.input);
    std::vector<std::string> args{here};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome outcome = run_motion(args);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    for (const std::string& message : c.messages)
      EXPECT_NE(outcome.err.find(message), std::string::npos) << message << "\n" << outcome.err;
    EXPECT_EQ(outcome.err.find(long_name), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path() / common::kMotionFolder));
  }
}

}  // namespace

TEST(MotionProgram, ALongRecordWithinASplitGroundBeyondVemYx) {
  // 25 layers of 4 m, split in two by /split/ (at most 0.25·200/15 = 3.3 m), a record of 41,200
  // values at 0.005 s given as recorded within the ground at the top of layer 20.
  testing_util::ScopedTempDir dir;
  std::string text =
      "Deep split ground\n/const/\n h\n 9.8 1.0 1.0\n/dainf/\n h\n 41200\n/tcinf/\n h\n 0.005 "
      "0.0\n/niinf/\n h\n 0.5 0.25\n/flinf/\n h\n 0\n h\n 0.0 0.0 20.0\n/file_frag/\n h\n 1\n"
      " h\n               long.acc\n h\n               NS\n/lyinf/\n h\n 25\n h\n";
  for (int k = 1; k < 25; ++k) text += " " + std::to_string(k) + " 4.0 1.8 72000.0 0.05\n";
  text += " 25 0.0 2.1 1344000.0 0.01\n/split/\n h\n 15.0 0.25\n/motin/\n h\n 0.01\n h\n 20 2\n";
  write_file(dir.path() / "vem-yx.idt", text);
  std::string record = "long record\nNS\n";
  for (int i = 0; i < 41200; ++i) {
    const double t = 0.005 * i;
    record += std::to_string(50.0 * std::sin(2.0 * M_PI * 1.5 * t) * std::exp(-0.02 * t) *
                             std::min(1.0, t)) +
              "\n";
  }
  write_file(dir.path() / "long.acc", record);
  write_file(dir.path() / "periods.txt", "0.1\n1.0\n");
  const Outcome outcome =
      run_motion({dir.path().string(), "--periods", (dir.path() / "periods.txt").string()});
  ASSERT_EQ(outcome.status, common::kExitDone) << outcome.err;
  const fs::path folder = dir.path() / "vem-yx-motion";

  const Csv profile = read_csv(folder / "profile.csv");
  ASSERT_EQ(profile.rows.size(), 49u);  // 24 layers in two sublayers each, and the half-space
  for (std::size_t j = 0; j < 48; ++j) {
    EXPECT_EQ(profile.rows[j][0], std::to_string(j / 2 + 1));
    EXPECT_EQ(profile.rows[j][6], std::to_string(j % 2 + 1));
    EXPECT_DOUBLE_EQ(std::stod(profile.rows[j][1]), 2.0 * static_cast<double>(j));
    EXPECT_DOUBLE_EQ(std::stod(profile.rows[j][2]), 2.0 * static_cast<double>(j) + 1.0);
  }
  EXPECT_EQ(profile.rows[48][0], "25");
  EXPECT_EQ(profile.rows[48][6], "1");

  std::map<std::string, std::string> summary;
  for (const auto& row : read_csv(folder / "summary.csv").rows) summary[row[0]] = row[1];
  EXPECT_EQ(summary["n_points"], "65536");
  EXPECT_GE(std::stod(summary["n_padded"]), 2.0 * 65536);
  EXPECT_EQ(summary["input_layer"], "20");
  EXPECT_EQ(summary["input_type"], "within");
  // The whole record, zero-filled to its power of two: a title, the frag line, the values.
  const std::string surface = read_file(folder / "surface.acc");
  EXPECT_EQ(std::count(surface.begin(), surface.end(), '\n'), 65536 + 2);
  EXPECT_NE(surface.find("for the input as the motion within the ground at the top of layer 20"),
            std::string::npos);
}

TEST(MotionProgram, StressRatioWhereTheUnitWeightsAreKnown) {
  // The strain-compatible example's /eqlin/: water at 2 m, gamw 9.81, grav 9.81.
  testing_util::ScopedTempDir dir;
  for (const char* name : {"vem-yx.idt", "synthetic.acc"})
    fs::copy_file(fs::path(VEMYX_EXAMPLES) / "site-a-eql" / name, dir.path() / name);
  ASSERT_EQ(run_motion({dir.path().string()}).status, common::kExitDone);
  const Csv profile = read_csv(dir.path() / "vem-yx-motion" / "profile.csv");
  // σ'v at mid-layer by hand: the weights above less the pore pressure below 2 m.
  const double thickness[] = {4.0, 6.0, 8.0, 12.0}, density[] = {1.70, 1.75, 1.80, 1.90};
  double above = 0.0, depth = 0.0;
  for (std::size_t k = 0; k < 4; ++k) {
    const double mid = depth + 0.5 * thickness[k];
    const double total = above + 9.81 * density[k] * 0.5 * thickness[k];
    const double effective = total - 9.81 * (mid - 2.0);
    EXPECT_NEAR(value(profile.rows[k][9]), value(profile.rows[k][5]) / effective,
                1e-9 * value(profile.rows[k][9]))
        << "layer " << k + 1;
    above += 9.81 * density[k] * thickness[k];
    depth += thickness[k];
  }
  EXPECT_EQ(profile.rows[4][9], "");  // the half-space has no middle
}
