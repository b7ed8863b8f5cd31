// A randomized study through the whole suite: realizations x motions, its folders and files,
// its statistics against a computation of their own from the run folders' files, a study
// prepared in parts, and the refusal of a bad /rndin/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "common/constants.h"
#include "common/exit_status.h"
#include "plot/suite_plots.h"
#include "suite/suite_program.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::write_file;

// Three layers over the half-space, 256 points at 0.01 s, and a study of three realizations:
// Toro's layering and velocities. accunit in /motin/ gives the strains.
const char* const kInput =
    "Study test ground\n"
    "/const/\n h\n 980.0 1.0 1.0\n"
    "/dainf/\n h\n 256\n"
    "/tcinf/\n h\n 0.01 0.0\n"
    "/niinf/\n h\n 0.5 0.25\n"
    "/flinf/\n h\n 0\n h\n 2.0 0.1 20.0\n"
    "/file_frag/\n h\n 1\n h\n               record.acc\n h\n               NS\n"
    "/lyinf/\n h\n 4\n h\n"
    " 1 4.0 1.7 24480.0 0.05\n"
    " 2 6.0 1.8 87120.0 0.04\n"
    " 3 8.0 1.9 171000.0 0.03\n"
    " 4 0.0 2.1 887250.0 0.02\n"
    "/motin/\n h\n 0.01\n"
    "/rndin/\n"
    "realizations 3\n"
    "seed 11\n"
    "layering toro\n"
    "vs-model usgs-c\n"
    "vs-truncation 2\n";

std::string record_text(double f1, double f2) {
  std::string text = "test record\nNS   horizontal\n";
  for (int i = 0; i < 200; ++i) {
    const double t = 0.01 * i;
    const double value =
        100.0 * std::exp(-t) *
        (std::sin(2 * common::kPi * f1 * t) + 0.5 * std::sin(2 * common::kPi * f2 * t));
    char line[64];
    std::snprintf(line, sizeof line, "%12.6f\n", value);
    text += line;
  }
  return text;
}

void write_study(const fs::path& dir, const std::string& input = kInput) {
  write_file(dir / "vem-yx.idt", input);
  write_file(dir / "a.acc", record_text(2.0, 7.0));
  write_file(dir / "b.acc", record_text(1.0, 4.0));
  write_file(dir / "list.txt", "a.acc NS\nb.acc NS\n");
}

int run(const std::vector<std::string>& args, std::string* console = nullptr) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = suite::run_program(args, out, err);
  if (console != nullptr) *console = out.str() + err.str();
  return status;
}

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = line.find(',', start);
      fields.push_back(line.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    rows.push_back(fields);
  }
  return rows;
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double ln_std_of(const std::vector<double>& v) {
  double mean = 0.0;
  for (const double x : v) mean += std::log(x) / static_cast<double>(v.size());
  double sum = 0.0;
  for (const double x : v) sum += (std::log(x) - mean) * (std::log(x) - mean);
  return std::sqrt(sum / static_cast<double>(v.size() - 1));
}

/// The ground of a run folder's vem-yx.idt: (top, Vs) per layer, the half-space last.
std::vector<std::pair<double, double>> ground_of(const fs::path& input) {
  std::istringstream in(read_file(input));
  std::string line;
  while (std::getline(in, line) && line.rfind("/lyinf/", 0) != 0) {
  }
  std::getline(in, line);
  int n = 0;
  in >> n;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<std::pair<double, double>> layers;
  double top = 0.0;
  for (int i = 0; i < n; ++i) {
    int k = 0;
    double thickness = 0, rho = 0, gmod = 0, hh = 0;
    in >> k >> thickness >> rho >> gmod >> hh;
    layers.emplace_back(top, std::sqrt(gmod / rho));
    top += thickness;
  }
  return layers;
}

double vs_at(const std::vector<std::pair<double, double>>& ground, double depth) {
  for (std::size_t j = 0; j + 1 < ground.size(); ++j)
    if (depth < ground[j + 1].first) return ground[j].second;
  return ground.back().second;
}

/// The N values after the two heading lines of a motion file.
std::vector<double> motion_values(const fs::path& path) {
  return testing_util::record_values(path);
}

/// |X(f)| by the plain sum, at bin k.
double dft_amplitude(const std::vector<double>& x, std::size_t k) {
  std::complex<double> sum = 0.0;
  const double n = static_cast<double>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    sum += x[i] * std::polar(1.0, -2.0 * common::kPi * static_cast<double>(k * i) / n);
  return std::abs(sum);
}

TEST(SuiteStudy, RealizationsTimesMotionsTheirFilesAndStatistics) {
  testing_util::ScopedTempDir dir;
  write_study(dir.path());
  std::string console;
  ASSERT_EQ(run({"-C", dir.path().string(), "list.txt", "--jobs", "3"}, &console),
            common::kExitDone)
      << console;
  const fs::path suite = dir.path() / "vem-yx-suite";
  const std::vector<std::string> folders = {"r001/01-NS", "r001/02-NS", "r002/01-NS",
                                            "r002/02-NS", "r003/01-NS", "r003/02-NS"};
  std::string listed;
  for (const auto& folder : folders) listed += "vem-yx-suite/" + folder + "\n";
  EXPECT_EQ(read_file(suite / "folders.txt"), listed);

  // runs.csv: the plain columns, then the realization.
  const auto runs = csv_rows(read_file(suite / "runs.csv"));
  EXPECT_EQ(read_file(suite / "runs.csv").substr(0, read_file(suite / "runs.csv").find('\n')),
            "run,record,frag,scale,exit_status,pga_input,pga_surface,converged,realization");
  ASSERT_EQ(runs.size(), folders.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i][0], folders[i]);
    EXPECT_EQ(runs[i][4], "0");
    EXPECT_EQ(runs[i][8], std::to_string(i / 2 + 1));
  }

  // Each realization's ground, as its run folders compute it, is its rows of realizations.csv;
  // the folders of one realization share it, /split/ and /rndin/ gone.
  std::map<int, std::vector<std::pair<double, double>>> grounds;
  for (int k = 1; k <= 3; ++k) {
    const std::string name = "r00" + std::to_string(k);
    const std::string input = read_file(suite / name / "01-NS/vem-yx.idt");
    EXPECT_EQ(input.find("/rndin/"), std::string::npos);
    grounds[k] = ground_of(suite / name / "01-NS/vem-yx.idt");
    EXPECT_EQ(grounds[k], ground_of(suite / name / "02-NS/vem-yx.idt"));
  }
  EXPECT_NE(grounds[1], grounds[2]);
  const auto realizations = csv_rows(read_file(suite / "realizations.csv"));
  std::size_t row = 0;
  for (int k = 1; k <= 3; ++k) {
    for (std::size_t j = 0; j < grounds[k].size(); ++j, ++row) {
      ASSERT_LT(row, realizations.size());
      EXPECT_EQ(realizations[row][0], std::to_string(k));
      EXPECT_EQ(realizations[row][1], std::to_string(j + 1));
      EXPECT_NEAR(std::stod(realizations[row][3]), grounds[k][j].first, 1e-9);
      EXPECT_NEAR(std::stod(realizations[row][5]), grounds[k][j].second,
                  1e-9 * grounds[k][j].second);
    }
  }
  EXPECT_EQ(row, realizations.size());

  // profile_stats.csv: Vs by depth over the three grounds; at the surface the peak
  // acceleration is each run's pga_surface, the strain its first layer's.
  const auto profile = csv_rows(read_file(suite / "profile_stats.csv"));
  ASSERT_GT(profile.size(), 20u);
  const double step = std::stod(profile[1][0]);
  double thinnest = 1e300;
  for (const auto& r : realizations)
    if (std::stod(r[4]) > 0) thinnest = std::min(thinnest, std::stod(r[4]));
  EXPECT_LE(step, thinnest / 2);
  EXPECT_GT(step, thinnest / 5);
  for (const auto& r : profile) {
    const double depth = std::stod(r[0]);
    std::vector<double> vs;
    for (const auto& [k, ground] : grounds) vs.push_back(vs_at(ground, depth));
    EXPECT_NEAR(std::stod(r[1]), median_of(vs), 1e-9 * median_of(vs)) << depth;
    EXPECT_NEAR(std::stod(r[2]), ln_std_of(vs), 1e-9) << depth;
  }
  std::vector<double> pga;
  std::vector<double> strain;
  for (const auto& folder : folders) {
    const auto first = csv_rows(read_file(suite / folder / "vem-yx-motion/profile.csv")).front();
    pga.push_back(std::stod(first[3]));
    strain.push_back(std::stod(first[4]));
  }
  EXPECT_NEAR(std::stod(profile[0][3]), median_of(pga), 1e-9 * median_of(pga));
  EXPECT_NEAR(std::stod(profile[0][4]), ln_std_of(pga), 1e-9);
  EXPECT_NEAR(std::stod(profile[0][5]), median_of(strain), 1e-9 * median_of(strain));
  EXPECT_NEAR(std::stod(profile[0][6]), ln_std_of(strain), 1e-9);

  // amplification.csv: the ratio of Fourier amplitudes by the plain sum, at frequencies that
  // fall on a bin (N = 256 at 0.01 s: bins of 1/2.56 Hz; 0.1·10^(j/20) never does exactly, so
  // compare at the bins' interpolation in between).
  const auto amplification = csv_rows(read_file(suite / "amplification.csv"));
  ASSERT_FALSE(amplification.empty());
  // Up to the Nyquist frequency, 50 Hz, 20 a decade from 0.1 Hz.
  EXPECT_NEAR(std::stod(amplification.back()[0]), 0.1 * std::pow(10.0, 53 / 20.0), 1e-9);
  std::vector<std::vector<double>> ratios;
  for (const auto& folder : folders) {
    const auto input = motion_values(suite / folder / "vem-yx-motion/input.acc");
    const auto surface = motion_values(suite / folder / "vem-yx-motion/surface.acc");
    ASSERT_EQ(input.size(), 256u);
    std::vector<double> ratio;
    double largest = 0.0;
    for (std::size_t k = 0; k <= 128; ++k) largest = std::max(largest, dft_amplitude(input, k));
    // Beyond the input's filter the ratio is noise over noise, and left out.
    for (std::size_t k = 0; k <= 128; ++k)
      ratio.push_back(dft_amplitude(input, k) >= 1e-3 * largest
                          ? dft_amplitude(surface, k) / dft_amplitude(input, k)
                          : std::nan(""));
    ratios.push_back(ratio);
  }
  int compared = 0;
  for (const auto& r : amplification) {
    const double f = std::stod(r[0]);
    const double x = f * 2.56;
    const auto k = static_cast<std::size_t>(x);
    if (k < 1) {
      EXPECT_TRUE(r[1].empty()) << f;  // below the first bin of every run
      continue;
    }
    std::vector<double> values;
    for (const auto& ratio : ratios) {
      const double value =
          k < 128 ? ratio[k] + (x - static_cast<double>(k)) * (ratio[k + 1] - ratio[k]) : ratio[k];
      if (std::isfinite(value)) values.push_back(value);
    }
    if (values.size() < 2) continue;
    EXPECT_NEAR(std::stod(r[1]), median_of(values), 1e-6 * median_of(values)) << f;
    EXPECT_NEAR(std::stod(r[2]), ln_std_of(values), 1e-6) << f;
    ++compared;
  }
  EXPECT_GT(compared, 20);

  // The report draws every realization's profile, one block each, and the statistics.
  const plot::Report report = plot::describe_suite(suite);
  std::vector<std::string> plots;
  for (const auto& plot : report.plots) plots.push_back(plot.name);
  EXPECT_EQ(plots, (std::vector<std::string>{"suite_ratio", "suite_spectra", "suite_vs",
                                             "suite_peaks", "suite_amplification"}));
  for (const auto& file : report.shared_data)
    if (file.name == "suite_vs_profiles.dat") {
      std::size_t blocks = 0;
      for (std::size_t at = file.text.find("\n\n\n"); at != std::string::npos;
           at = file.text.find("\n\n\n", at + 3))
        ++blocks;
      EXPECT_EQ(blocks, 3u);
    }
}

// Parts of a study prepared on their own give the whole's run folders, byte for byte, and the
// whole's realizations.csv rows; the options override /rndin/.
// An RVT line runs under every realization; its peaks join the profile's statistics, and it
// stays out of the Fourier amplification, which is of records.
TEST(SuiteStudy, AnRvtLineRunsInEveryRealizationAndJoinsTheProfileNotTheAmplification) {
  testing_util::ScopedTempDir records;
  testing_util::ScopedTempDir mixed;
  write_study(records.path());
  write_study(mixed.path());
  write_file(mixed.path() / "list.txt", "a.acc NS\nb.acc NS\nrvt:source 6.5,20 src\n");
  std::string console;
  ASSERT_EQ(run({"-C", records.path().string(), "list.txt"}, &console), common::kExitDone)
      << console;
  ASSERT_EQ(run({"-C", mixed.path().string(), "list.txt"}, &console), common::kExitDone) << console;
  const fs::path s = mixed.path() / "vem-yx-suite";
  const auto runs = csv_rows(read_file(s / "runs.csv"));
  ASSERT_EQ(runs.size(), 9u);
  EXPECT_EQ(runs[2][0], "r001/03-src");
  EXPECT_EQ(runs[8][0], "r003/03-src");
  EXPECT_EQ(read_file(s / "amplification.csv"),
            read_file(records.path() / "vem-yx-suite/amplification.csv"));
  // The peak acceleration at the surface: the median over the nine runs' profiles.
  std::vector<double> surface;
  for (const auto& row : runs) {
    const bool rvt = row[0].ends_with("-src");
    const auto profile =
        csv_rows(read_file(s / row[0] / (rvt ? "vem-yx-rvt" : "vem-yx-motion") / "profile.csv"));
    surface.push_back(std::stod(profile.front()[3]));
  }
  const auto stats = csv_rows(read_file(s / "profile_stats.csv"));
  ASSERT_FALSE(stats.empty());
  EXPECT_EQ(stats.front()[0], "0");
  EXPECT_DOUBLE_EQ(std::stod(stats.front()[3]), median_of(surface));
  EXPECT_NEAR(std::stod(stats.front()[4]), ln_std_of(surface), 1e-12);

  write_file(mixed.path() / "list.txt", "a.acc NS\nrvt:source 6.5,20 --input-layer 2\n");
  EXPECT_EQ(run({"-C", mixed.path().string(), "list.txt"}, &console), common::kExitBadInput);
  EXPECT_NE(console.find("list.txt:2: --input-layer is not taken in a study"), std::string::npos)
      << console;
}

TEST(SuiteStudy, PartsOfAStudyGiveTheWholesFolders) {
  testing_util::ScopedTempDir whole;
  testing_util::ScopedTempDir first;
  testing_util::ScopedTempDir second;
  for (const auto* dir : {&whole, &first, &second}) write_study(dir->path());
  std::string console;
  ASSERT_EQ(run({"--prepare", "-C", whole.path().string(), "list.txt"}, &console),
            common::kExitDone)
      << console;
  ASSERT_EQ(
      run({"--prepare", "-C", first.path().string(), "list.txt", "--realization-range", "1,2"},
          &console),
      common::kExitDone)
      << console;
  ASSERT_EQ(
      run({"--prepare", "-C", second.path().string(), "list.txt", "--realization-range", "3,3"},
          &console),
      common::kExitDone)
      << console;
  const auto rows_of = [](const fs::path& dir) {
    const std::string text = read_file(dir / "vem-yx-suite/realizations.csv");
    return text.substr(text.find('\n') + 1);
  };
  EXPECT_EQ(rows_of(whole.path()), rows_of(first.path()) + rows_of(second.path()));
  const auto same_folder = [](const fs::path& a, const fs::path& b) {
    for (const char* file : {"vem-yx.idt", "a.acc", "b.acc"})
      if (fs::exists(a / file) && read_file(a / file) != read_file(b / file)) return false;
    return read_file(a / "vem-yx.idt") == read_file(b / "vem-yx.idt") &&
           !read_file(a / "vem-yx.idt").empty();
  };
  for (const char* folder : {"r001/01-NS", "r001/02-NS", "r002/01-NS", "r002/02-NS"})
    EXPECT_TRUE(
        same_folder(whole.path() / "vem-yx-suite" / folder, first.path() / "vem-yx-suite" / folder))
        << folder;
  for (const char* folder : {"r003/01-NS", "r003/02-NS"})
    EXPECT_TRUE(same_folder(whole.path() / "vem-yx-suite" / folder,
                            second.path() / "vem-yx-suite" / folder))
        << folder;
  EXPECT_FALSE(fs::exists(first.path() / "vem-yx-suite/r003"));
  EXPECT_FALSE(fs::exists(second.path() / "vem-yx-suite/r001"));

  // Another seed on the command line: other grounds.
  ASSERT_EQ(run({"--prepare", "-C", second.path().string(), "list.txt", "--seed", "12"}, &console),
            common::kExitDone)
      << console;
  EXPECT_NE(rows_of(whole.path()), rows_of(second.path()));
}

/// The lines after the key line of section `key` in `text`, up to the next key.
std::vector<std::string> section_lines(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> lines;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '/') {
      if (inside) break;
      inside = line.rfind(key, 0) == 0;
      continue;
    }
    if (inside) lines.push_back(line);
  }
  return lines;
}

// An equivalent-linear study: each computational layer follows the curve line of the input
// layer at its mid-depth; with Darendeli's deviates each has its own table, and the runs
// converge.
TEST(SuiteStudy, EquivalentLinearCurvesFollowTheirLayersAndVary) {
  const std::string eqlin =
      "/eqlin/\n h\n 0.65 1.0 30\n h\n 2.0 9.81 9.81\n h\n 3\n h\n"
      " 1 2 15.0 1.0 0.5 1.0 10\n"
      " 2 2 30.0 1.0 0.5 1.0 10\n"
      " 3 2 50.0 1.0 0.5 1.0 10\n";
  const double input_bottoms[] = {4.0, 10.0, 18.0};
  const char* const pi_of[] = {"15.0", "30.0", "50.0"};
  for (const bool curves : {false, true}) {
    testing_util::ScopedTempDir dir;
    write_study(dir.path(), std::string(kInput) + (curves ? "curves darendeli\n" : "") + eqlin);
    std::string console;
    ASSERT_EQ(run({"-C", dir.path().string(), "list.txt"}, &console), common::kExitDone) << console;
    for (const auto& row : csv_rows(read_file(dir.path() / "vem-yx-suite/runs.csv")))
      EXPECT_EQ(row[7], "1") << row[0];  // converged
    for (const char* folder : {"r001/01-NS", "r002/01-NS", "r003/01-NS"}) {
      const fs::path input = dir.path() / "vem-yx-suite" / folder / "vem-yx.idt";
      const std::string text = read_file(input);
      const auto ground = ground_of(input);
      const auto lines = section_lines(text, "/eqlin/");
      ASSERT_EQ(lines.size(), 7 + ground.size() - 1) << folder;
      EXPECT_EQ(lines[5], "  " + std::to_string(ground.size() - 1));
      for (std::size_t j = 0; j + 1 < ground.size(); ++j) {
        const double mid = 0.5 * (ground[j].first + ground[j + 1].first);
        std::size_t m = 0;
        while (m < 2 && mid >= input_bottoms[m]) ++m;
        std::istringstream curve(lines[7 + j]);
        std::string k, model, pi;
        curve >> k >> model >> pi;
        EXPECT_EQ(k, std::to_string(j + 1));
        if (curves) {
          EXPECT_EQ(model + ' ' + pi, "3 " + std::to_string(j + 1)) << folder << " layer " << k;
        } else {
          EXPECT_EQ(model + ' ' + pi, std::string("2 ") + pi_of[m]) << folder << " layer " << k;
        }
      }
      const auto tables = section_lines(text, "/eqtab/");
      if (!curves) {
        EXPECT_TRUE(tables.empty());
        continue;
      }
      // ntab, then per table a header, npts = 61 and its points, G/Gmax and damping in range.
      ASSERT_GE(tables.size(), 2u);
      EXPECT_EQ(std::stoul(tables[1]), ground.size() - 1);
      EXPECT_EQ(tables.size(), 2 + (ground.size() - 1) * 63) << folder;
      for (std::size_t t = 0; t + 1 < ground.size(); ++t) {
        EXPECT_EQ(tables[2 + t * 63 + 1], "  61");
        for (std::size_t p = 0; p < 61; ++p) {
          std::istringstream point(tables[2 + t * 63 + 2 + p]);
          double strain = 0, g = 0, d = 0;
          point >> strain >> g >> d;
          EXPECT_NEAR(strain, std::pow(10.0, -5.0 + p / 10.0), 1e-12 * strain);
          EXPECT_TRUE(g >= 0.001 && g <= 1.0) << g;
          EXPECT_TRUE(d >= 0.001 && d < 100.0) << d;
        }
      }
    }
  }
}

// A bad /rndin/ item stops the suite before anything is written, naming the item; a bad option
// is a wrong command line.
TEST(SuiteStudy, ABadRandomizationIsRefused) {
  struct Case {
    std::string input_line;
    std::vector<std::string> options;
    int status;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"vs-sigma 4\n", {}, common::kExitBadInput, "vs-sigma of /rndin/"},
      {"", {"--realization-range", "2,5"}, common::kExitBadInput, "realization"},
      {"", {"--seed", "x"}, common::kExitUsage, "--seed"},
  };
  for (const Case& c : cases) {
    testing_util::ScopedTempDir dir;
    write_study(dir.path(), std::string(kInput) + c.input_line);
    std::vector<std::string> args = {"-C", dir.path().string(), "list.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string console;
    EXPECT_EQ(run(args, &console), c.status) << console;
    EXPECT_NE(console.find(c.named), std::string::npos) << console;
    EXPECT_FALSE(fs::exists(dir.path() / "vem-yx-suite"));
  }
}

}  // namespace
