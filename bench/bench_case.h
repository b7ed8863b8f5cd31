// The run of the whole-run benchmarks: an 8192-point record filtered with a positive bandwidth
// and a 20-layer ground, in a run directory of its own.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/constants.h"
#include "scratch_folder.h"

namespace bench_case {

/// The input data file of the benchmark case: record "bench.acc" frag NS, 8192 points at 0.01 s,
/// filtered, and 20 layers of 15 m over a half-space. Sections after the ground may follow.
inline void write_ground_input(std::ostream& input) {
  input << "/const/\nheader\n980.0 1.0 1.0\n/dainf/\nheader\n8192\n"
           "/tcinf/\nheader\n0.01 0.0\n/niinf/\nheader\n0.5 0.25\n"
           "/flinf/\nheader\n1\nheader\n0.4 0.1 25.0\n"
           "/file_frag/\nheader\n1\nheader\n"
        << std::string(15, ' ') << "bench.acc\nheader\n"
        << std::string(15, ' ') << "NS\n/lyinf/\nheader\n20\nheader\n";
  for (int j = 1; j <= 20; ++j) {
    const double velocity = j < 20 ? 150.0 + 10.0 * (j - 1) : 760.0;
    const double density = j < 20 ? 1.8 : 2.3;
    input << j << " 15.0 " << density << ' ' << density * velocity * velocity << ' '
          << (j < 20 ? 0.05 : 0.01) << '\n';
  }
}

/// The suite's case in `dir`: the benchmark ground and 11 records of 8192 values
/// ("record-R.acc", frag NS, each of two damped harmonics of its own) listed in "list.txt".
inline constexpr int kSuiteRecords = 11;
inline void write_suite_case(const std::filesystem::path& dir) {
  std::ofstream input(dir / "vem-yx.idt");
  write_ground_input(input);
  input << "/motin/\nheader\n0.01\n";
  std::ofstream list(dir / "list.txt");
  for (int r = 0; r < kSuiteRecords; ++r) {
    const std::string name = "record-" + std::to_string(r) + ".acc";
    list << name << " NS\n";
    std::ofstream record(dir / name);
    record << "NS   benchmark record " << r << '\n';
    const double f1 = 0.8 + 0.3 * r;
    const double f2 = 4.0 + 0.7 * r;
    for (int i = 0; i < 8192; ++i) {
      const double t = i * 0.01;
      record << 100.0 * std::sin(2.0 * common::kPi * f1 * t) * std::exp(-0.05 * t) +
                    30.0 * std::sin(2.0 * common::kPi * f2 * t + 0.4)
             << '\n';
    }
  }
}

/// The strain-compatible case in `dir`: the benchmark ground with Darendeli's curves in every
/// soil layer, and the example record (`example_record`, "synthetic.acc" of examples/site-a)
/// twice in a row (8000 values, N = 8192) scaled to a peak of `peak_g` g.
inline void write_eql_case(const std::filesystem::path& dir,
                           const std::filesystem::path& example_record, double peak_g = 0.3) {
  std::ofstream input(dir / "vem-yx.idt");
  write_ground_input(input);
  input << "/motin/\nheader\n0.01\n/eqlin/\nheader\n0.65 1.0 30\nheader\n2.0 9.81 9.81\n"
           "header\n19\nheader\n";
  for (int j = 1; j <= 19; ++j) input << j << " 2 " << (j % 2 ? 0.0 : 20.0) << " 1 0.5 1 10\n";
  std::ifstream in(example_record);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<double> record;
  double value = 0.0;
  while (in >> value) record.push_back(value);
  if (record.empty()) throw std::runtime_error("no values in " + example_record.string());
  const std::size_t n = record.size();
  record.insert(record.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(n));
  double peak = 0.0;
  for (const double a : record) peak = std::max(peak, std::abs(a));
  std::ofstream out(dir / "bench.acc");
  out.precision(9);
  out << "The example record twice, scaled to " << peak_g << " g\nNS   benchmark record\n";
  for (const double a : record) out << a * (peak_g * 980.665 / peak) << '\n';
}

/// A run directory in the temporary folder holding the input data file and the record, removed
/// at the end.
class RunDirectory {
 public:
  RunDirectory() : folder_("vemyx-bench") { write_input(); }
  /// Leaves the directory in place at the end, for profiling the run by hand.
  void keep() { folder_.keep(); }
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  void write_input() {
    std::ofstream input(path() / "vem-yx.idt");
    write_ground_input(input);
    std::ofstream record(path() / "bench.acc");
    record << "NS   benchmark record\n";
    for (int i = 0; i < 8192; ++i) {
      const double t = i * 0.01;
      record << 100.0 * std::sin(2.0 * common::kPi * 1.7 * t) * std::exp(-0.05 * t) +
                    30.0 * std::sin(2.0 * common::kPi * 6.1 * t + 0.4)
             << '\n';
    }
  }
  testing_util::ScratchFolder folder_;
};

}  // namespace bench_case
